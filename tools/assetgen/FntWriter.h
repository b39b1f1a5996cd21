/*
 * Holds the plain data of one bitmap font and the function that prints it; the caller fills an
 * FntFont and render only reads it.
 */
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct FntGlyph {
  char32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
};

struct FntKerning {
  char32_t first = 0, second = 0;
  int amount = 0;
};

struct FntFont {
  std::string face;
  int size = 0;
  int lineHeight = 0;
  // Pixels from the top of a line down to its baseline.
  int base = 0;
  int pageWidth = 0, pageHeight = 0;
  std::string pageFile;
  std::vector<FntGlyph> glyphs;
  std::vector<FntKerning> kernings;
};

// Writes the AngelCode BMFont text format, one page.
class FntWriter {
 public:
  static std::string render(const FntFont& font);
};

}  // namespace assetgen
