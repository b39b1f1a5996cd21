#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

// Encodes canvases as PNG (RGBA) or baseline JPEG (opaque RGB).
class ImageEncoder {
 public:
  static std::vector<uint8_t> png(const Canvas& canvas);
  static std::vector<uint8_t> jpeg(const Canvas& canvas, int quality = 90);
};

}  // namespace assetgen
