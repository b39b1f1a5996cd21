/*
 * Answers questions about roulette numbers from two fixed tables, one per wheel, that list the
 * numbers in wheel order. Everything else is derived: the pocket count is a table's length, a
 * colour follows from whether the position is odd or even, and a number missing from the table is
 * off that wheel.
 */
#include "rules/RouletteWheel.h"

#include <algorithm>
#include <array>

namespace roulette {
namespace {

constexpr std::array<int, 37> kEuropeanOrder = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13,
                                                36, 11, 30, 8,  23, 10, 5,  24, 16, 33, 1,  20, 14,
                                                31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
constexpr std::array<int, 38> kAmericanOrder = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                                15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                                19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};

bool isZero(int n) {
  return n == 0 || n == kDoubleZero;
}

}  // namespace

int pocketCount(Variant variant) {
  return static_cast<int>(wheelOrder(variant).size());
}

std::span<const int> wheelOrder(Variant variant) {
  if (variant == Variant::American) return kAmericanOrder;
  return kEuropeanOrder;
}

int positionOf(int n, Variant variant) {
  const std::span<const int> order = wheelOrder(variant);
  const auto it = std::find(order.begin(), order.end(), n);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

bool isOnWheel(int n, Variant variant) {
  return positionOf(n, variant) >= 0;
}

// European 32 is at position 1, odd, so red; American 28 is also at position 1, so not red. The
// zero check matters because American 0 sits at the even position 0.
bool isRed(int n, Variant variant) {
  const int position = positionOf(n, variant);
  if (position < 0 || isZero(n)) return false;
  const bool odd = position % 2 == 1;
  return variant == Variant::European ? odd : !odd;
}

bool isBlack(int n, Variant variant) {
  return isOnWheel(n, variant) && !isZero(n) && !isRed(n, variant);
}

int reverseIndexOf(int n, Variant variant) {
  // Without this the zero would give the pocket count, 37 or 38. European 32 gives 37 - 1 = 36.
  if (n == 0) return 0;
  const int position = positionOf(n, variant);
  return position < 0 ? -1 : pocketCount(variant) - position;
}

}  // namespace roulette
