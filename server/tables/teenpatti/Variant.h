#pragma once

#include <cstdint>

namespace quorvin::server::teenpatti {

// The eight tables, numbered as the wire's TeenpattiGameType.
enum class Variant : int {
  Classic = 0,
  Ak47 = 1,
  Muflis = 2,
  Variant3 = 3,  // plays by the classic rules
  Hukam = 4,
  HighJoker = 5,
  LowJoker = 6,
  Royal = 7,
};

constexpr int kVariantCount = 8;

// A number outside 0..7 is no variant.
constexpr bool isVariant(int value) { return value >= 0 && value < kVariantCount; }

}  // namespace quorvin::server::teenpatti
