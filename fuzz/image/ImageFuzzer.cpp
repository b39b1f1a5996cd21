// Pictures from packs and downloads: only PNG and JPEG within the limits decode, to exactly
// width × height RGBA pixels.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/resources/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  engine::Image::Limits limits;
  limits.maxPixels = 1 << 20;  // keeps each run quick; the real cap is larger
  engine::Image image;
  if (!image.initWithImageData(data, size, limits)) return 0;
  const uint64_t pixels = static_cast<uint64_t>(image.getWidth()) * static_cast<uint64_t>(image.getHeight());
  if (pixels == 0 || pixels > limits.maxPixels || image.getData().size() != pixels * 4) std::abort();
  image.premultiplyAlpha();
  return 0;
}
