/*
 * Hands out one shared SystemFont per typeface file and size, made on first request and held until
 * removeAllFonts().
 */
#include "engine/resources/SystemFontCache.h"

#include <charconv>

namespace engine {

SystemFontCache* SystemFontCache::getInstance() {
  static SystemFontCache* const instance = new SystemFontCache();
  return instance;
}

SystemFont* SystemFontCache::getFont(const std::string& name, float size) {
  char sizeText[32];
  const auto end = std::to_chars(sizeText, sizeText + sizeof sizeText, size).ptr;
  // Keyed by file, not name, so names that fall back to one typeface share a font.
  std::string key = SystemFont::fontFileForName(name);
  key.append("@").append(sizeText, end);
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second.get();
  SystemFont* font = SystemFont::create(name, size);
  // Failures are not stored, so a later call tries again.
  if (font) fonts_.emplace(std::move(key), font);
  return font;
}

}  // namespace engine
