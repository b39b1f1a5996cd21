#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color4B.h"

namespace engine {

// A frame read back from the renderer: RGBA8 pixels, top row first, alpha always opaque.
struct CapturedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y) counted from the top-left corner; transparent black outside the frame.
  Color4B pixelAt(int x, int y) const;
  // Writes the frame as a PNG file; false (logged) when it cannot.
  bool writePng(const std::string& path) const;
};

}  // namespace engine
