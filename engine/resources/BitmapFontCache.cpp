/*
 * Turns a font name into a full path and keys the map by that path, so different names that
 * resolve to the same path share one font. On a miss BitmapFont::createWithFile does the loading,
 * and the map's RefPtr holds the autoreleased font until removeAllFonts.
 */
#include "engine/resources/BitmapFontCache.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace engine {

BitmapFontCache::BitmapFontCache(const FileUtils& files, TextureCache& textures) : files_(files), textures_(textures) {}

BitmapFontCache* BitmapFontCache::getInstance() {
  static BitmapFontCache* const instance = new BitmapFontCache(*FileUtils::getInstance(), *TextureCache::getInstance());
  return instance;
}

BitmapFont* BitmapFontCache::getFont(const std::string& fntFile) {
  const std::string path = files_.fullPathForFilename(fntFile);
  if (path.empty()) {
    log(LogLevel::Error, "BitmapFontCache: the font \"%s\" is not found", fntFile.c_str());
    return nullptr;
  }
  if (auto found = fonts_.find(path); found != fonts_.end()) return found->second.get();
  BitmapFont* font = BitmapFont::createWithFile(path, files_, textures_);
  if (font) fonts_.emplace(path, font);
  return font;
}

}  // namespace engine
