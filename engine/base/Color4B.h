/*
 * Stores a colour as four bytes that default to opaque white, with a second constructor that adds
 * an alpha to a Color3B. Equality takes in the alpha, so the same hue at two opacities compares
 * unequal.
 */
#pragma once

#include <cstdint>

#include "engine/base/Color3B.h"

namespace engine {

// A colour with alpha, 8 bits a channel.
struct Color4B {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;

  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
  constexpr Color4B(const Color3B& c, uint8_t a) : r(c.r), g(c.g), b(c.b), a(a) {}
  constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

  // The type is still incomplete inside its own body, so the constants are only declared here and
  // receive their constexpr definitions after it.
  static const Color4B WHITE;
  static const Color4B BLACK;
};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

}  // namespace engine
