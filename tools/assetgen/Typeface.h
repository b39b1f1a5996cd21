#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;  // bitmap origin relative to the pen on the baseline, y up
  int advance = 0;
  std::vector<uint8_t> coverage;  // width * height bytes
};

// One open typeface at one pixel size, through FreeType.
class Typeface {
 public:
  // `name` is a file name without extension from the DejaVu or Liberation folders ("DejaVuSans-Bold").
  static std::unique_ptr<Typeface> open(std::string_view name, int pixelSize);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  bool hasGlyph(char32_t codepoint) const;
  bool renderGlyph(char32_t codepoint, GlyphBitmap& out) const;
  int kerning(char32_t left, char32_t right) const;
  int ascender() const;
  int lineHeight() const;
  int pixelSize() const { return pixelSize_; }
  std::string familyName() const;
  float measure(std::string_view utf8) const;

  // Draws `utf8` with its baseline at y, starting at x.
  void draw(Canvas& canvas, std::string_view utf8, float x, float baseline, const Paint& paint) const;

 private:
  struct Handles;
  Typeface(std::unique_ptr<Handles> handles, int pixelSize);
  std::unique_ptr<Handles> handles_;
  int pixelSize_;
};

// Resolves a face name to a font file; empty when none is installed.
std::string typefacePath(std::string_view name);
std::u32string decodeUtf8(std::string_view utf8);

// Draws text centred on (cx, cy), shrinking the size until it fits `maxWidth` (and the height).
void drawTextCentred(Canvas& canvas, std::string_view utf8, std::string_view face, float cx, float cy, float maxWidth,
                     float maxHeight, const Paint& paint, const Color* shadow = nullptr);

}  // namespace assetgen
