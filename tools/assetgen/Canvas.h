#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Paint.h"
#include "tools/assetgen/Shape.h"

namespace assetgen {

// An RGBA picture in premultiplied floating point that shapes are composited onto (source over).
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
  // Like fill, with the edge blurred over `softness` pixels (glows and shadows).
  void fillSoft(const Shape& shape, const Paint& paint, float softness, float opacity = 1.0f);
  void fillAll(const Paint& paint);
  // Multiplies the colour by a seeded value noise of the given cell size (felt, wood, leather).
  void grain(float amount, float cell, unsigned seed);
  // Lays a single-channel coverage mask (e.g. a glyph) at (x, y).
  void blendMask(const uint8_t* mask, int maskWidth, int maskHeight, int pitch, int x, int y, const Paint& paint);
  void draw(const Canvas& source, int x, int y);
  // Draws `source` centred on (cx, cy), turned clockwise by `radians` and scaled, with bilinear
  // filtering (scale down by at most half a step at a time for clean results).
  void drawRotated(const Canvas& source, float cx, float cy, float radians, float scale = 1.0f);
  // Keeps this picture only where `mask` is opaque (clipping).
  void clipTo(const Shape& mask);

  // Straight-alpha colour of one pixel, for tests and for writing files.
  Color pixel(int x, int y) const;
  std::vector<uint8_t> toRGBA8() const;
  // Opaque RGB, composited over black.
  std::vector<uint8_t> toRGB8() const;

 private:
  void blend(int x, int y, const Color& color, float coverage);

  int width_;
  int height_;
  std::vector<float> pixels_;  // premultiplied r, g, b, a
};

// Value noise in 0..1, smooth at the scale of one cell.
float valueNoise(float x, float y, unsigned seed);

}  // namespace assetgen
