/*
 * Composites painted shapes, glyph masks and other canvases onto a buffer of floats, source over.
 * Stored pixels are premultiplied, so blend multiplies a paint's straight colour by its alpha
 * first, while draw and drawRotated can add source pixels as they are. All shape fills end in
 * fillSoft, which samples at pixel centres, half a unit in from the pixel's corner. Reading back
 * through pixel divides the alpha out again.
 */
#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Unsigned arithmetic wraps round, so negative coordinates are fine, and equal inputs give equal
// results on each run. The low 24 bits fit a float exactly, giving 0 to 1 inclusive.
float hashToUnit(int x, int y, unsigned seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without a crease; 0.25 becomes
// about 0.156.
float smooth(float t) {
  return t * t * (3 - 2 * t);
}

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

float valueNoise(float x, float y, unsigned seed) {
  // floor, unlike a plain cast, rounds negatives down: x = -0.3 falls in cell -1 with fraction
  // 0.7, so the pattern runs on across zero.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = smooth(x - ix), fy = smooth(y - iy);
  const float top = hashToUnit(ix, iy, seed) + (hashToUnit(ix + 1, iy, seed) - hashToUnit(ix, iy, seed)) * fx;
  const float bottom =
      hashToUnit(ix, iy + 1, seed) + (hashToUnit(ix + 1, iy + 1, seed) - hashToUnit(ix, iy + 1, seed)) * fx;
  return top + (bottom - top) * fy;
}

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(size_t(width_) * height_ * 4, 0.0f) {}

// Does not check x and y; each caller clips to the canvas first. Half-opaque paint over a
// half-opaque pixel gives alpha 0.5 + 0.5 * 0.5 = 0.75.
void Canvas::blend(int x, int y, const Color& color, float coverage) {
  const float alpha = color.a * coverage;
  if (alpha <= 0) return;
  float* p = &pixels_[(size_t(y) * width_ + x) * 4];
  const float keep = 1 - alpha;
  p[0] = color.r * alpha + p[0] * keep;
  p[1] = color.g * alpha + p[1] * keep;
  p[2] = color.b * alpha + p[2] * keep;
  p[3] = alpha + p[3] * keep;
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
  fillSoft(shape, paint, 1.0f, opacity);
}

void Canvas::fillSoft(const Shape& shape, const Paint& paint, float softness, float opacity) {
  const Box& b = shape.bounds();
  const float pad = softness;
  const int x0 = std::max(0, static_cast<int>(std::floor(b.left - pad)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.top - pad)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(b.right + pad)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(b.bottom + pad)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = shape.distance(px, py);
      // Distance is negative inside the shape. With softness 4, coverage is 1 from 2 pixels
      // inside, 0.5 on the edge, 0.25 one pixel outside and 0 from two. Softness under 1 counts as
      // 1, which gives an ordinary antialiased edge.
      const float coverage = std::clamp(0.5f - d / std::max(softness, 1.0f), 0.0f, 1.0f);
      if (coverage > 0) blend(x, y, paint.at(px, py), coverage * opacity);
    }
  }
}

void Canvas::fillAll(const Paint& paint) {
  fill(Shape::rect(0, 0, float(width_), float(height_)), paint);
}

void Canvas::grain(float amount, float cell, unsigned seed) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // A coarse and a finer noise, weighted to add up to 1, so n stays within 0 to 1.
      const float n = valueNoise(x / cell, y / cell, seed) * 0.65f +
                      valueNoise(x / (cell * 0.3f), y / (cell * 0.3f), seed + 7) * 0.35f;
      // Centres the noise on 1: an amount of 0.2 scales colours by 0.8 to 1.2.
      const float factor = 1 + (n - 0.5f) * 2 * amount;
      float* p = &pixels_[(size_t(y) * width_ + x) * 4];
      // A premultiplied colour may not exceed its alpha, so brightening stops at p[3]. Alpha
      // itself is untouched.
      for (int c = 0; c < 3; ++c) p[c] = std::clamp(p[c] * factor, 0.0f, p[3]);
    }
  }
}

void Canvas::blendMask(const uint8_t* mask, int maskWidth, int maskHeight, int pitch, int x, int y,
                       const Paint& paint) {
  for (int row = 0; row < maskHeight; ++row) {
    const int py = y + row;
    if (py < 0 || py >= height_) continue;
    for (int col = 0; col < maskWidth; ++col) {
      const int px = x + col;
      if (px < 0 || px >= width_) continue;
      // pitch is the distance in bytes between mask rows and may be larger than maskWidth.
      const uint8_t value = mask[size_t(row) * pitch + col];
      if (value) blend(px, py, paint.at(px + 0.5f, py + 0.5f), value / 255.0f);
    }
  }
}

void Canvas::draw(const Canvas& source, int x, int y) {
  for (int row = 0; row < source.height_; ++row) {
    const int py = y + row;
    if (py < 0 || py >= height_) continue;
    for (int col = 0; col < source.width_; ++col) {
      const int px = x + col;
      if (px < 0 || px >= width_) continue;
      const float* s = &source.pixels_[(size_t(row) * source.width_ + col) * 4];
      float* d = &pixels_[(size_t(py) * width_ + px) * 4];
      const float keep = 1 - s[3];
      for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * keep;
    }
  }
}

// Works backwards: each target pixel is turned and scaled back into the source and sampled there,
// so enlarging leaves no holes.
void Canvas::drawRotated(const Canvas& source, float cx, float cy, float radians, float scale) {
  const float cosA = std::cos(radians), sinA = std::sin(radians);
  // Half the diagonal covers the source at any angle; the extra pixel leaves room for the filtered
  // edge.
  const float half = std::hypot(float(source.width_), float(source.height_)) * scale / 2 + 1;
  const int x0 = std::max(0, int(cx - half)), x1 = std::min(width_, int(cx + half) + 1);
  const int y0 = std::max(0, int(cy - half)), y1 = std::min(height_, int(cy + half) + 1);
  auto at = [&](int sx, int sy, int c) {
    // Samples outside the source count as transparent, which fades the picture's border smoothly.
    if (sx < 0 || sy < 0 || sx >= source.width_ || sy >= source.height_) return 0.0f;
    return source.pixels_[(size_t(sy) * source.width_ + sx) * 4 + c];
  };
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float dx = (x + 0.5f - cx) / scale, dy = (y + 0.5f - cy) / scale;
      // The final 0.5 turns a position into a pixel index. Unturned at scale 1, a source 4 wide
      // centred on cx = 10 maps x = 8 to index 0.
      const float sx = dx * cosA + dy * sinA + source.width_ / 2.0f - 0.5f;
      const float sy = -dx * sinA + dy * cosA + source.height_ / 2.0f - 0.5f;
      const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      const float fx = sx - ix, fy = sy - iy;
      float sample[4];
      for (int c = 0; c < 4; ++c) {
        const float top = at(ix, iy, c) * (1 - fx) + at(ix + 1, iy, c) * fx;
        const float bottom = at(ix, iy + 1, c) * (1 - fx) + at(ix + 1, iy + 1, c) * fx;
        sample[c] = top * (1 - fy) + bottom * fy;
      }
      if (sample[3] <= 0) continue;
      float* d = &pixels_[(size_t(y) * width_ + x) * 4];
      const float keep = 1 - sample[3];
      for (int c = 0; c < 4; ++c) d[c] = sample[c] + d[c] * keep;
    }
  }
}

void Canvas::clipTo(const Shape& mask) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float keep = mask.coverage(x + 0.5f, y + 0.5f);
      float* p = &pixels_[(size_t(y) * width_ + x) * 4];
      // Premultiplied colour has to shrink along with alpha, so all four channels are scaled.
      for (int c = 0; c < 4; ++c) p[c] *= keep;
    }
  }
}

Color Canvas::pixel(int x, int y) const {
  const float* p = &pixels_[(size_t(y) * width_ + x) * 4];
  // Avoids dividing by a zero alpha.
  if (p[3] <= 0) return kClear;
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<uint8_t> Canvas::toRGBA8() const {
  std::vector<uint8_t> out(size_t(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Color c = pixel(x, y);
      uint8_t* o = &out[(size_t(y) * width_ + x) * 4];
      o[0] = toByte(c.r), o[1] = toByte(c.g), o[2] = toByte(c.b), o[3] = toByte(c.a);
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::toRGB8() const {
  std::vector<uint8_t> out(size_t(width_) * height_ * 3);
  for (size_t i = 0; i < size_t(width_) * height_; ++i) {
    // Leaving the premultiplied colour undivided is the same as compositing over black.
    for (int c = 0; c < 3; ++c) out[i * 3 + c] = toByte(pixels_[i * 4 + c]);
  }
  return out;
}

}  // namespace assetgen
