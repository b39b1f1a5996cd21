#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/resources/Image.h"
#include "engine/resources/Texture2D.h"

namespace engine {

class FileUtils;

// Textures by key: the full path of the picture they were loaded from, or a key the caller chose
// for decoded bytes. The cache holds one reference to each; callers that keep a texture retain it.
// Failures are logged and not remembered, so a picture unpacked later is found then. Main thread.
class TextureCache {
 public:
  explicit TextureCache(const FileUtils& files);
  static TextureCache* getInstance();  // on the shared FileUtils

  // The cached texture for the file, loading it on the first call; null when the file is missing
  // or is not a picture within the limits.
  Texture2D* addImage(const std::string& filename);
  // A decoded image (downloaded bytes, for example) under `key`, replacing what the key held.
  Texture2D* addImage(Image& image, const std::string& key);
  // Bytes decoded as PNG or JPEG under `key`, with linear filtering; null when they do not decode.
  Texture2D* addImageData(const uint8_t* data, size_t size, const std::string& key,
                          const Image::Limits& limits = Image::Limits());

  // By key or by file name (resolved through the search paths); null when not cached.
  Texture2D* getTextureForKey(const std::string& keyOrFilename) const;
  // The key the texture is cached under, or "".
  std::string getKeyForTexture(const Texture2D* texture) const;

  void removeTexture(const Texture2D* texture);
  void removeTextureForKey(const std::string& keyOrFilename);
  // Drops every texture that nothing but the cache retains.
  void removeUnusedTextures();
  void removeAllTextures();
  size_t getTextureCount() const { return textures_.size(); }

  void setImageLimits(const Image::Limits& limits) { limits_ = limits; }

 private:
  std::string resolveKey(const std::string& keyOrFilename) const;

  const FileUtils& files_;
  Image::Limits limits_;
  std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine
