#pragma once

#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

// One glyph as text layout places it, in the font's units (design units at scale 1). The quad is
// given from the pen position on the line's top edge, y down, as BMFont describes it: its left
// edge is xOffset right of the pen, its top edge yOffset below the line's top.
struct GlyphInfo {
  float advance = 0;
  float xOffset = 0;
  float yOffset = 0;
  float width = 0;
  float height = 0;
  int page = -1;  // bitmap fonts: the page texture; system fonts: -1 (the glyph atlas places it)
  // Bitmap fonts: the glyph's rectangle in its page, pixels from the top-left corner.
  int textureX = 0;
  int textureY = 0;
};

// What text layout asks of a font; bitmap and system fonts answer it alike.
class Font : public Ref {
 public:
  virtual float getLineHeight() const = 0;
  // False when the font has no glyph for the code point; layout then skips it.
  virtual bool getGlyph(uint32_t codePoint, GlyphInfo& glyph) const = 0;
  virtual float getKerning(uint32_t first, uint32_t second) const = 0;
};

}  // namespace engine
