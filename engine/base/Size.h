/*
 * Pairs two floats, zero by default, with scaling that treats both sides alike. Comparison is
 * exact, so sizes reached by different arithmetic may differ in the last bit.
 */
#pragma once

#include "engine/base/Vec2.h"

namespace engine {

// A width and a height, in design units unless said otherwise.
struct Size {
  float width = 0;
  float height = 0;

  constexpr Size() = default;
  constexpr Size(float width, float height) : width(width), height(height) {}

  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr Size operator/(float s) const { return {width / s, height / s}; }
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }
  // Width becomes x and height becomes y; being explicit, it keeps a size from passing unnoticed
  // as a position.
  explicit constexpr operator Vec2() const { return {width, height}; }

  static const Size ZERO;
};

inline constexpr Size Size::ZERO{0, 0};

}  // namespace engine
