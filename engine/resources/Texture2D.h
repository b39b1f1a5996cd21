#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image;

// A picture as the renderer will upload it: its size in pixels and its RGBA8 pixels, top row
// first. Everything here works headless; the renderer keeps its own GPU object per texture and
// uploads again whenever getPixelsVersion() changes.
class Texture2D : public Ref {
 public:
  // Autoreleased, or null for an empty image. Colours are premultiplied by alpha on the way in,
  // as the renderer blends them.
  static Texture2D* createWithImage(Image& image);
  // Takes `pixels` (width × height × 4 bytes, RGBA8); null when the sizes disagree.
  static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> pixels, bool premultipliedAlpha);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  const std::vector<uint8_t>& getPixels() const { return pixels_; }
  bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }

  // Linear filtering (the default) or nearest-pixel sampling.
  void setAntiAliasTexParameters() { linearFilter_ = true; }
  void setAliasTexParameters() { linearFilter_ = false; }
  bool isLinearFilter() const { return linearFilter_; }

  // Replaces the pixels of the whole texture (a font atlas that grew, for example).
  bool updatePixels(int width, int height, std::vector<uint8_t> pixels, bool premultipliedAlpha);
  uint64_t getPixelsVersion() const { return version_; }

 private:
  Texture2D() = default;

  std::vector<uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 0;
  bool premultipliedAlpha_ = false;
  bool linearFilter_ = true;
};

}  // namespace engine
