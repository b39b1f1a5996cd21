/*
 * Formats a wheel number as text, with 00 handled apart.
 */
#include "roulette/Roulette.h"

namespace roulette {

std::string numberText(int n) {
  return n == kDoubleZero ? "00" : std::to_string(n);
}

}  // namespace roulette
