/*
 * Reads single pixels from a captured frame and saves it as PNG through stb_image_write, compiled
 * into this file with static linkage. Both rely on pixels holding width * height * 4 bytes with no
 * padding between rows.
 */
#include "engine/render/CapturedFrame.h"

#include "engine/base/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

Color4B CapturedFrame::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
  // The cast makes the arithmetic size_t, so large frames do not overflow int. In a frame 10 wide,
  // pixel (2, 1) starts at byte (10 + 2) * 4 = 48.
  const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
  return Color4B(p[0], p[1], p[2], p[3]);
}

bool CapturedFrame::writePng(const std::string& path) const {
  if (empty()) {
    log(LogLevel::Error, "Screenshot: no frame to write to %s", path.c_str());
    return false;
  }
  // The last argument is the row stride in bytes; a zero result means the file was not written.
  if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
    log(LogLevel::Error, "Screenshot: cannot write %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
