#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils;

// A picture decoded into 8-bit RGBA rows, top row first. Only PNG and JPEG are accepted, and
// only up to a size in bytes and a count of pixels that the caller can lower for data it does not
// trust (a downloaded avatar). Decoding is pure, so loader threads may use it.
struct ImageLimits {
  size_t maxBytes = size_t{32} << 20;
  size_t maxPixels = size_t{4096} * 4096;  // width × height
};

class Image {
 public:
  enum class Format { Unknown, Png, Jpeg };
  using Limits = ImageLimits;

  static Format detectFormat(const uint8_t* data, size_t size);

  // False (logged, naming `source`) for anything that is not a PNG or JPEG within the limits.
  bool initWithImageData(const uint8_t* data, size_t size, const Limits& limits, const char* source = "image data");
  bool initWithImageData(const uint8_t* data, size_t size) { return initWithImageData(data, size, Limits()); }
  // The file found through the search paths.
  bool initWithImageFile(const std::string& filename, const FileUtils& files, const Limits& limits = Limits());

  // Multiplies the colour channels by alpha (rounded), once.
  void premultiplyAlpha();

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  Format getFormat() const { return format_; }
  bool hasAlpha() const { return hasAlpha_; }  // the source had an alpha channel
  bool isPremultipliedAlpha() const { return premultiplied_; }
  const std::vector<uint8_t>& getData() const { return pixels_; }
  std::vector<uint8_t> takeData() { return std::move(pixels_); }

 private:
  std::vector<uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  Format format_ = Format::Unknown;
  bool hasAlpha_ = false;
  bool premultiplied_ = false;
};

}  // namespace engine
