/*
 * Gives resource tests a throwaway folder, a recorder for logged warnings and small images encoded
 * in memory. A picture starts as a function from coordinates to a colour, which rgbaPixels samples
 * into a byte buffer. The encoders pass that buffer to stb, which delivers the encoded file
 * through appendBytes into a string. That string can go straight to TempDir::write, so a test
 * needs no image files of its own.
 */
#pragma once

#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace engine::testing {

// A fresh directory below the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-res-XXXXXX").string();
    // mkdtemp fills in the X's inside the buffer itself, so the slash can be added only
    // afterwards. The slash lets callers join names by plain concatenation; if no folder could be
    // made, the path is empty.
    path_ = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // Writes `contents` to the relative `name`, creating its folders; returns the full path.
  std::string write(const std::string& name, std::string_view contents) const {
    const std::filesystem::path full = path_ + name;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before its path is returned.
    std::ofstream(full, std::ios::binary) << contents;
    return full.string();
  }

 private:
  std::string path_;
};

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    setLogSink([this](LogLevel level, std::string_view line) {
      if (level >= LogLevel::Warning) lines_.emplace_back(line);
    });
  }
  // The sink captured `this`, so it must go before the lines do. No earlier sink is put back,
  // which means captures cannot be nested.
  ~LogCapture() { setLogSink(nullptr); }

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view part) const {
    for (const std::string& line : lines_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> lines_;
};

using PixelFunction = std::function<uint32_t(int x, int y)>;  // 0xRRGGBBAA

inline std::vector<uint8_t> rgbaPixels(int width, int height, const PixelFunction& pixel) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t value = pixel(x, y);
      uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      // Shifting fixes the byte order as R, G, B, A on every machine: 0x11223344 becomes 11, 22,
      // 33, 44.
      out[0] = value >> 24, out[1] = value >> 16 & 0xff, out[2] = value >> 8 & 0xff, out[3] = value & 0xff;
    }
  }
  return pixels;
}

inline void appendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::string*>(context);
  // stb may deliver one image in several pieces, so each call appends.
  bytes->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

inline std::string encodePng(int width, int height, const PixelFunction& pixel) {
  const std::vector<uint8_t> pixels = rgbaPixels(width, height, pixel);
  std::string bytes;
  stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, pixels.data(), width * 4);
  return bytes;
}

inline std::string encodeJpeg(int width, int height, const PixelFunction& pixel) {
  const std::vector<uint8_t> pixels = rgbaPixels(width, height, pixel);
  std::string bytes;
  stbi_write_jpg_to_func(appendBytes, &bytes, width, height, 4, pixels.data(), 95);
  return bytes;
}

inline std::string solidPng(int width, int height, uint32_t rgba = 0xffffffff) {
  return encodePng(width, height, [rgba](int, int) { return rgba; });
}

}  // namespace engine::testing
