#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace assetgen {

// A straight-alpha colour with components in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color rgb(int red, int green, int blue, float alpha = 1.0f) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
  }
  // "#rrggbb" or "#rrggbbaa"; anything else is opaque magenta so that mistakes show.
  static Color parse(std::string_view text);

  Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  Color mix(const Color& other, float t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
  }
  Color lighter(float amount) const { return mix(Color{1, 1, 1, a}, amount); }
  Color darker(float amount) const { return mix(Color{0, 0, 0, a}, amount); }
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

}  // namespace assetgen
