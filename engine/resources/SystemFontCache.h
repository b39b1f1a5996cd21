#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/resources/SystemFont.h"

namespace engine {

// System fonts by typeface and size, so that labels of the same style share one FreeType face
// and its glyph metrics. Main thread.
class SystemFontCache {
 public:
  static SystemFontCache* getInstance();

  // Null (logged) when the typeface does not open or the size is not usable.
  SystemFont* getFont(const std::string& name, float size);
  void removeAllFonts() { fonts_.clear(); }
  size_t getFontCount() const { return fonts_.size(); }

 private:
  std::unordered_map<std::string, RefPtr<SystemFont>> fonts_;
};

}  // namespace engine
