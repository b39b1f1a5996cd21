#pragma once

#include <string>

#include "com/quorvinlabs/messages.pb.h"
#include "rules/RouletteSpots.h"
#include "rules/RouletteWheel.h"

// The roulette numbers as the screens ask for them: by the table's RouletteGametype. The rules
// themselves (wheel orders, colours, the spot table) live in rules/, shared with the table server.
using RouletteGametype = com::quorvinlabs::RouletteGametype;

namespace roulette {

inline Variant variantOf(RouletteGametype type) {
  return type == com::quorvinlabs::ROULETTE_AMERICAN ? Variant::American : Variant::European;
}

inline bool isRed(int n, RouletteGametype type) {
  return isRed(n, variantOf(type));
}
inline bool isBlack(int n, RouletteGametype type) {
  return isBlack(n, variantOf(type));
}
inline int reverseIndexOf(int n, RouletteGametype type) {
  return reverseIndexOf(n, variantOf(type));
}
inline int pocketCount(RouletteGametype type) {
  return pocketCount(variantOf(type));
}

// "00" for 37, the number in decimal otherwise.
std::string numberText(int n);

}  // namespace roulette
