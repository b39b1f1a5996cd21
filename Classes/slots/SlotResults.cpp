/*
 * Creates a spin's result and adds up what its winning lines pay, testing each limit before the
 * arithmetic that could pass it.
 */
#include "slots/SlotResults.h"

#include <limits>

#include "engine/base/Create.h"

SlotResults* SlotResults::create() {
  return engine::create<SlotResults>();
}

uint64_t SlotResults::win(uint64_t lineBet) const {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t total = 0;
  for (const LineResult* line : lines_) {
    const int multiplier = line->getSymbol()->getWinning(line->getCount());
    if (multiplier <= 0) continue;
    const uint64_t m = static_cast<uint64_t>(multiplier);
    // Dividing cannot overflow, and m is at least 1 after the check above.
    if (lineBet > kMax / m) return kMax;
    const uint64_t pay = m * lineBet;
    if (total > kMax - pay) return kMax;
    total += pay;
  }
  return total;
}
