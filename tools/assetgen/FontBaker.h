#pragma once

#include <memory>
#include <string>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FntWriter.h"

namespace assetgen {

struct BakedFont {
  FntFont font;
  std::unique_ptr<Canvas> page;
  std::u32string missing;  // requested glyphs the typeface lacks
};

// Renders a bitmap font: every printable ASCII glyph plus `extra`, in one colour (or a vertical
// gradient), packed into one page of at most 2048 x 2048.
class FontBaker {
 public:
  struct Style {
    std::string face = "DejaVuSans";
    int size = 24;
    Color top = kWhite;
    Color bottom = kWhite;
    float shadow = 0;  // pixels of a dark drop shadow baked into each glyph; 0 for tinted fonts
    std::u32string extra;
  };
  static bool bake(const Style& style, const std::string& pageFile, BakedFont& out);
};

}  // namespace assetgen
