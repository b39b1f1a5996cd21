#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/RouletteSpots.h"

namespace quorvin::server::roulette {

// Why a spot bet was refused, or that it was taken.
enum class BetVerdict { Accepted, UnknownSpot, RemoveSpot, BelowMinimum, OverBalance };
const char* verdictText(BetVerdict verdict);

// The stakes of one round at one table: per seat and spot, as the croupier accepted them. A spot
// bet replaces the seat's stake on that spot (the clients send a spot's new total); the book
// checks it against the spot table, the table's minimum and the seat's balance, so nothing a
// client claims goes beyond what the rules allow.
class BetBook {
 public:
  static constexpr int kSeats = 5;

  explicit BetBook(::roulette::Variant variant);

  const ::roulette::SpotTable& spots() const { return spots_; }
  // A stake of 0 takes the bet off; any other must be at least minBet, and the seat's stakes
  // together may not pass its balance.
  BetVerdict place(int seat, int spot, uint64_t amount, int64_t balance, int64_t minBet);
  void clear(int seat);
  void clearAll();

  uint64_t stake(int seat, int spot) const { return stakes_[index(seat)][index(spot)]; }
  uint64_t total(int seat) const { return totals_[index(seat)]; }
  // What the other seats have on the spot: the marker a seat sees.
  uint64_t othersOn(int seat, int spot) const;
  // The seat's spots with a stake, in id order.
  std::vector<int> spotsOf(int seat) const;
  // What the number returns to the seat's stakes, stake included.
  int64_t winnings(int seat, int number) const;

 private:
  static size_t index(int i) { return static_cast<size_t>(i); }

  const ::roulette::SpotTable& spots_;
  std::array<std::array<uint64_t, ::roulette::SpotTable::kMaxSpots>, kSeats> stakes_{};
  std::array<uint64_t, kSeats> totals_{};
};

}  // namespace quorvin::server::roulette
