#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/resources/BitmapFont.h"

namespace engine {

class FileUtils;
class TextureCache;

// Bitmap fonts by the full path of their .fnt file, each parsed once with its pages loaded.
// A font that fails to load is not remembered. Main thread.
class BitmapFontCache {
 public:
  BitmapFontCache(const FileUtils& files, TextureCache& textures);
  static BitmapFontCache* getInstance();  // on the shared FileUtils and TextureCache

  // The font of the .fnt file found through the search paths; null (logged) when it is missing
  // or broken.
  BitmapFont* getFont(const std::string& fntFile);
  void removeAllFonts() { fonts_.clear(); }
  size_t getFontCount() const { return fonts_.size(); }

 private:
  const FileUtils& files_;
  TextureCache& textures_;
  std::unordered_map<std::string, RefPtr<BitmapFont>> fonts_;
};

}  // namespace engine
