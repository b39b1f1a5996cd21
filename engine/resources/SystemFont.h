#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/resources/Font.h"

namespace engine {

// A system font by name and size, drawn by FreeType from the typefaces we ship. Sizes are the
// em height in design units. Metrics are whole units (advances are rounded to the pixel grid),
// so the same text measures the same headless and drawn. Main thread.
class SystemFont : public Font {
 public:
  // 8-bit coverage of one glyph, top row first, for the glyph atlas; left and top are the
  // bitmap's offsets from the pen on the baseline (y up).
  struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;
  };

  // The typeface file for a font name, in the application package: "Helvetica-Bold", "Arial" and
  // "Cooper Black" have their own; every other name is DejaVu Sans.
  static std::string fontFileForName(const std::string& name);

  // Autoreleased; null (logged) when the typeface is not in the package or does not open, or the
  // size is outside (0, 512].
  static SystemFont* create(const std::string& name, float size);
  static SystemFont* createWithFile(const std::string& fontFile, float size);

  float getLineHeight() const override { return lineHeight_; }
  bool getGlyph(uint32_t codePoint, GlyphInfo& glyph) const override;
  float getKerning(uint32_t first, uint32_t second) const override;

  float getSize() const { return size_; }
  float getAscender() const { return ascender_; }
  float getDescender() const { return descender_; }  // negative: below the baseline
  bool renderGlyph(uint32_t codePoint, GlyphBitmap& bitmap) const;

  ~SystemFont() override;

 private:
  struct Face;
  SystemFont() = default;

  std::unique_ptr<Face> face_;
  float size_ = 0;
  float lineHeight_ = 0;
  float ascender_ = 0;
  float descender_ = 0;
  bool hasKerning_ = false;
  mutable std::unordered_map<uint32_t, GlyphInfo> glyphs_;  // metrics asked before
  mutable std::unordered_set<uint32_t> missing_;
};

}  // namespace engine
