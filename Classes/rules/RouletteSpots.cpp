/*
 * Builds the ordered spot list of each wheel variant and works out what a drawn number returns on
 * it. The constructor appends the spots block by block, and add() records each one under its id
 * and under the numbers it covers. winnings() then walks only the spots covering the drawn number.
 */
#include "rules/RouletteSpots.h"

#include <limits>

namespace roulette {

const SpotTable& SpotTable::of(Variant variant) {
  static const SpotTable american(Variant::American);
  static const SpotTable european(Variant::European);
  return variant == Variant::American ? american : european;
}

// Ids come from the order of these blocks, so moving or inserting one shifts later ids away from
// the header's constants.
SpotTable::SpotTable(Variant variant) : variant_(variant), covering_(kDoubleZero + 1) {
  const bool american = variant == Variant::American;
  for (int n = 0; n <= 36; ++n) add({n});
  // Splits with the cell to the left; the first street's reach the zero area.
  for (int s = 0; s < 12; ++s) {
    for (int r = 0; r < 3; ++r) {
      // Street s = 1 with r = 0 gives n = 4, the split {4, 1} and id 37 + 3 = 40.
      const int n = 3 * s + r + 1;
      if (s > 0) {
        add({n, n - 3});
      } else if (!american) {
        add({n, 0});
      } else if (r == 0) {
        add({1, 0});
      } else if (r == 1) {
        add({2, 0, kDoubleZero});
      } else {
        add({3, kDoubleZero});
      }
    }
  }
  for (int s = 0; s < 12; ++s) {
    for (int k = 0; k < 2; ++k) add({3 * s + 1 + k, 3 * s + 2 + k});
  }
  for (int s = 0; s < 12; ++s) {
    if (s == 0) {
      add({0, 1, 2});
      add({0, 2, 3});
    } else {
      add({3 * s - 2, 3 * s - 1, 3 * s + 1, 3 * s + 2});
      add({3 * s - 1, 3 * s, 3 * s + 2, 3 * s + 3});
    }
  }
  for (int s = 0; s < 12; ++s) add({3 * s + 1, 3 * s + 2, 3 * s + 3});
  add({1, 2, 3, 0});
  for (int j = 1; j < 12; ++j) {
    std::vector<int> six;
    for (int n = 3 * j - 2; n <= 3 * j + 3; ++n) six.push_back(n);
    add(std::move(six));
  }
  std::vector<int> even, odd, red, black, low, high;
  // Starting at 1 keeps the zeros out of these groups, so they lose on 0 and 00.
  for (int n = 1; n <= 36; ++n) {
    (n % 2 == 0 ? even : odd).push_back(n);
    (isBlack(n, variant) ? black : red).push_back(n);
    (n <= 18 ? low : high).push_back(n);
  }
  add(std::move(even));
  add(std::move(odd));
  add(std::move(red));
  add(std::move(black));
  for (int d = 1; d <= 3; ++d) {
    std::vector<int> dozen;
    for (int n = 12 * d - 11; n <= 12 * d; ++n) dozen.push_back(n);
    add(std::move(dozen));
  }
  for (int c = 0; c < 3; ++c) {
    std::vector<int> column;
    for (int n = c + 1; n <= 36; n += 3) column.push_back(n);
    add(std::move(column));
  }
  add(std::move(low));
  add(std::move(high));
  // Added after the shared spots, so ids 0 to 156 name the same places in both variants.
  if (american) add({kDoubleZero});
  add({});
}

void SpotTable::add(std::vector<int> numbers) {
  Spot spot;
  for (int n : numbers) {
    spot.mask |= uint64_t{1} << n;
    // size() does not count this spot yet, so it equals its id, and each list grows in ascending
    // order.
    covering_[static_cast<size_t>(n)].push_back(size());
  }
  spot.numbers = std::move(numbers);
  spots_.push_back(std::move(spot));
}

std::span<const int> SpotTable::spotsCovering(int n) const {
  if (!isOnWheel(n, variant_)) return {};
  return covering_[static_cast<size_t>(n)];
}

int64_t SpotTable::winnings(std::span<const uint64_t> stakes, int number) const {
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  uint64_t total = 0;
  for (int id : spotsCovering(number)) {
    // Ids ascend, so the remaining ones lie past the end too.
    if (static_cast<size_t>(id) >= stakes.size()) break;
    uint64_t won = 0;
    // With 10 on 17 and 50 on odd, drawing 17 returns 360 + 100 = 460.
    if (__builtin_mul_overflow(stakes[static_cast<size_t>(id)], uint64_t(spot(id).multiplier()), &won) ||
        __builtin_add_overflow(total, won, &total) || total > kMax) {
      return static_cast<int64_t>(kMax);
    }
  }
  return static_cast<int64_t>(total);
}

}  // namespace roulette
