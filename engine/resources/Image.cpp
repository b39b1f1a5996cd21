/*
 * Turns PNG or JPEG bytes into RGBA pixels. The file loader reads through FileUtils and hands the
 * bytes to the in-memory loader, which checks the byte count, the signature and the header's
 * dimensions in that order before it decodes. Both reset the object first and set the fields only
 * after the last check, so a failed load leaves an empty image. Premultiplying works in place on
 * the result and relies on the alpha flag set by the load.
 */
#include "engine/resources/Image.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace engine {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
  static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0) return Format::Png;
  if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return Format::Jpeg;
  return Format::Unknown;
}

bool Image::initWithImageData(const uint8_t* data, size_t size, const Limits& limits, const char* source) {
  *this = Image();
  // stb_image takes the length as an int, so INT_MAX holds even when the caller's limit is higher.
  if (size > limits.maxBytes || size > INT_MAX) {
    log(LogLevel::Error, "Image: %s is %zu bytes, more than the %zu allowed", source, size, limits.maxBytes);
    return false;
  }
  const Format format = data ? detectFormat(data, size) : Format::Unknown;
  if (format == Format::Unknown) {
    log(LogLevel::Error, "Image: %s is neither PNG nor JPEG", source);
    return false;
  }
  // The header alone tells the size, so an oversized picture is refused before anything is
  // allocated for it.
  int width = 0, height = 0, channels = 0;
  const int length = static_cast<int>(size);
  if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0) {
    log(LogLevel::Error, "Image: %s has no readable header: %s", source, stbi_failure_reason());
    return false;
  }
  // Multiplied in 64 bits: as 32-bit values, 65536 x 65536 would wrap to 0 and pass.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > limits.maxPixels) {
    log(LogLevel::Error, "Image: %s is %d x %d, more than the %zu pixels allowed", source, width, height,
        limits.maxPixels);
    return false;
  }
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
  if (!pixels) {
    log(LogLevel::Error, "Image: %s cannot be decoded: %s", source, stbi_failure_reason());
    return false;
  }
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  pixels_.assign(pixels.get(), pixels.get() + bytes);
  width_ = width;
  height_ = height;
  format_ = format;
  // The pixels have four channels by request, but channels still reports the source's count: 2 is
  // grey with alpha, 4 is RGBA.
  hasAlpha_ = channels == 2 || channels == 4;
  return true;
}

bool Image::initWithImageFile(const std::string& filename, const FileUtils& files, const Limits& limits) {
  *this = Image();
  std::string contents;
  if (!files.readFile(filename, contents, limits.maxBytes)) return false;
  return initWithImageData(reinterpret_cast<const uint8_t*>(contents.data()), contents.size(), limits,
                           filename.c_str());
}

void Image::premultiplyAlpha() {
  if (premultiplied_) return;
  premultiplied_ = true;
  if (!hasAlpha_) return;
  uint8_t* pixel = pixels_.data();
  uint8_t* const end = pixel + pixels_.size();
  for (; pixel != end; pixel += 4) {
    const unsigned alpha = pixel[3];
    if (alpha == 255) continue;  // most pixels of a sheet are opaque or clear
    // Adding 127 rounds to nearest: colour 200 at alpha 130 gives 26127 / 255 = 102, where plain
    // division would give 101.
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((pixel[c] * alpha + 127) / 255);
  }
}

}  // namespace engine
