/*
 * Compresses a canvas in memory and returns the encoded bytes, through stb for PNG and libjpeg for
 * JPEG, leaving it to the caller to save them.
 */
#include "tools/assetgen/ImageEncoder.h"

#include <stb_image_write.h>

#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

std::vector<uint8_t> ImageEncoder::png(const Canvas& canvas) {
  const std::vector<uint8_t> pixels = canvas.toRGBA8();
  std::vector<uint8_t> out;
  // The writer passes its output to the callback, which appends it to out. The last argument is
  // the row stride: four bytes per pixel, without padding.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, canvas.width(), canvas.height(), 4, pixels.data(), canvas.width() * 4);
  return out;
}

std::vector<uint8_t> ImageEncoder::jpeg(const Canvas& canvas, int quality) {
  const std::vector<uint8_t> pixels = canvas.toRGB8();
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(canvas.width());
  info.image_height = JDIMENSION(canvas.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg advances next_scanline itself; at width 100, row 2 starts at byte 600.
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[size_t(info.next_scanline) * canvas.width() * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and size are final only after jpeg_finish_compress(). libjpeg allocated the buffer,
  // and destroying the compressor does not release it.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace assetgen
