#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/RouletteWheel.h"

namespace roulette {

// One place on the betting layout and the numbers a chip there covers, in the order the layout
// adds them. The remove spot covers none.
struct Spot {
  std::vector<int> numbers;
  uint64_t mask = 0;  // bit n set when the spot covers n

  bool covers(int n) const { return n >= 0 && n < 64 && (mask >> n & 1) != 0; }
  // The total returned per chip on a win, stake included: 36 / count, 0 for no numbers.
  int multiplier() const { return multiplierFor(static_cast<int>(numbers.size())); }

  static int multiplierFor(int count) { return count > 0 ? 36 / count : 0; }
};

// The spot list of a variant. A spot's position is its id, the vocabulary of the roulette packets,
// so the order is fixed: straight ups 0-36, splits with the cell to the left 37-72, splits with the
// cell above 73-96, corners 97-120, streets 121-132, the first four and the six-lines 133-144,
// even, odd, red, black 145-148, dozens 149-151, columns 152-154, 1 to 18 and 19 to 36 155-156,
// the straight up on 00 at 157 (American only), and the remove spot last.
class SpotTable {
 public:
  static constexpr int kFirstLeftSplit = 37;
  static constexpr int kFirstUpSplit = 73;
  static constexpr int kFirstCorner = 97;
  static constexpr int kFirstStreet = 121;
  static constexpr int kFirstSixLine = 133;
  static constexpr int kEven = 145;
  static constexpr int kOdd = 146;
  static constexpr int kRed = 147;
  static constexpr int kBlack = 148;
  static constexpr int kFirstDozen = 149;
  static constexpr int kFirstColumn = 152;
  static constexpr int kLow = 155;
  static constexpr int kHigh = 156;
  static constexpr int kDoubleZeroStraight = 157;
  static constexpr int kMaxSpots = 159;

  // The shared table of a variant, built on first use.
  static const SpotTable& of(Variant variant);

  Variant variant() const { return variant_; }
  int size() const { return static_cast<int>(spots_.size()); }
  const Spot& spot(int id) const { return spots_[static_cast<size_t>(id)]; }
  // The last spot: chips dragged there are taken back; it is never a bet.
  int removeSpot() const { return size() - 1; }
  // A spot a chip may stay on: on the list and not the remove spot.
  bool isBetSpot(int id) const { return id >= 0 && id < removeSpot(); }
  // The ids of the spots that cover n, in id order; empty when n is not on the wheel.
  std::span<const int> spotsCovering(int n) const;

  // What a drawn number returns on stakes indexed by spot id (missing ids count as 0): every
  // covering stake times its multiplier, formed and summed in 64 bits, saturating at INT64_MAX.
  int64_t winnings(std::span<const uint64_t> stakes, int number) const;

 private:
  explicit SpotTable(Variant variant);
  void add(std::vector<int> numbers);

  Variant variant_;
  std::vector<Spot> spots_;
  std::vector<std::vector<int>> covering_;  // by number 0-37
};

}  // namespace roulette
