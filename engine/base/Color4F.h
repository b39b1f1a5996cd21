/*
 * Holds the same four channels as Color4B, scaled from 0..255 to 0..1, and defaults to opaque
 * white. Nothing is clamped: floats passed in directly are kept as given.
 */
#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"

namespace engine {

// A colour with alpha as floats in [0, 1], as the renderer takes it.
struct Color4F {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  constexpr Color4F() = default;
  constexpr Color4F(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
  // Dividing by 255.0f maps 255 to exactly 1 and 128 to about 0.502. Being explicit, the
  // conversion has to be spelled out by the caller.
  explicit constexpr Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
  // Only the colour is scaled; the alpha is already a fraction, so pass 0.5f, not 128.
  constexpr Color4F(const Color3B& c, float a) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a) {}
  constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

  static const Color4F WHITE;
  static const Color4F BLACK;
};

inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};

}  // namespace engine
