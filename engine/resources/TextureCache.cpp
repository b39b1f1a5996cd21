/*
 * Turns pictures into textures and keeps each under a string key, so that a repeated request gets
 * the same texture without decoding again. A file name is first resolved to its full path, which
 * is the key, so two names that lead to one file share one texture. File names and raw bytes both
 * end in the addImage overload that takes an Image, the one place where the map gains an entry.
 */
#include "engine/resources/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace engine {

TextureCache::TextureCache(const FileUtils& files) : files_(files) {}

TextureCache* TextureCache::getInstance() {
  static TextureCache* const instance = new TextureCache(*FileUtils::getInstance());
  return instance;
}

Texture2D* TextureCache::addImage(const std::string& filename) {
  const std::string path = files_.fullPathForFilename(filename);
  if (path.empty()) {
    log(LogLevel::Error, "TextureCache: the picture \"%s\" is not found", filename.c_str());
    return nullptr;
  }
  // A hit returns before any decoding, so limits set after the first load do not affect a cached
  // picture.
  if (auto found = textures_.find(path); found != textures_.end()) return found->second.get();
  Image image;
  if (!image.initWithImageFile(path, files_, limits_)) return nullptr;
  return addImage(image, path);
}

Texture2D* TextureCache::addImage(Image& image, const std::string& key) {
  Texture2D* texture = Texture2D::createWithImage(image);
  if (!texture) return nullptr;
  // If the key was taken, the cache's reference to the earlier texture ends here; whoever still
  // uses that texture needs their own.
  textures_[key] = texture;
  return texture;
}

Texture2D* TextureCache::addImageData(const uint8_t* data, size_t size, const std::string& key,
                                      const Image::Limits& limits) {
  Image image;
  if (!image.initWithImageData(data, size, limits, key.c_str())) return nullptr;
  Texture2D* texture = addImage(image, key);
  if (texture) texture->setAntiAliasTexParameters();
  return texture;
}

std::string TextureCache::resolveKey(const std::string& keyOrFilename) const {
  // Keys chosen by callers need not name a file, so the exact key is tried before the search
  // paths.
  if (textures_.count(keyOrFilename)) return keyOrFilename;
  return files_.fullPathForFilename(keyOrFilename);
}

Texture2D* TextureCache::getTextureForKey(const std::string& keyOrFilename) const {
  auto found = textures_.find(resolveKey(keyOrFilename));
  return found == textures_.end() ? nullptr : found->second.get();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
  for (const auto& [key, cached] : textures_) {
    if (cached.get() == texture) return key;
  }
  return std::string();
}

void TextureCache::removeTexture(const Texture2D* texture) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second.get() == texture) {
      // Erasing invalidates the iterator, so the walk has to end here.
      textures_.erase(it);
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& keyOrFilename) {
  textures_.erase(resolveKey(keyOrFilename));
}

void TextureCache::removeUnusedTextures() {
  // A count of 1 is the cache's own reference.
  std::erase_if(textures_, [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
  textures_.clear();
}

}  // namespace engine
