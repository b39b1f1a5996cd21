/*
 * Keeps one round's stakes by seat and spot, with a running total per seat. place changes a stake
 * and its seat's total together, and clear resets both, so a total equals the sum of the seat's
 * stakes. The queries read the same arrays and leave range checks to the caller.
 */
#include "server/tables/roulette/BetBook.h"

#include <limits>

namespace quorvin::server::roulette {

const char* verdictText(BetVerdict verdict) {
  switch (verdict) {
    case BetVerdict::Accepted:
      return "accepted";
    case BetVerdict::UnknownSpot:
      return "unknown spot";
    case BetVerdict::RemoveSpot:
      return "the remove spot";
    case BetVerdict::BelowMinimum:
      return "below the minimum";
    case BetVerdict::OverBalance:
      return "over the balance";
  }
  return "?";
}

BetBook::BetBook(::roulette::Variant variant) : spots_(::roulette::SpotTable::of(variant)) {}

BetVerdict BetBook::place(int seat, int spot, uint64_t amount, int64_t balance, int64_t minBet) {
  if (spot == spots_.removeSpot()) return BetVerdict::RemoveSpot;
  if (!spots_.isBetSpot(spot) || seat < 0 || seat >= kSeats) return BetVerdict::UnknownSpot;
  if (amount > 0 && amount < static_cast<uint64_t>(std::max<int64_t>(minBet, 1))) return BetVerdict::BelowMinimum;
  uint64_t& current = stakes_[index(seat)][index(spot)];
  // The new stake replaces the old one, so only the seat's other spots count beside it: with 300
  // and 200 staked, raising the 200 to 400 gives 300 + 400 = 700, refused on a balance of 699. A
  // refusal leaves the old stake in place.
  const uint64_t rest = totals_[index(seat)] - current;
  // Tested by subtraction because rest + amount could wrap around in uint64_t; once this passes,
  // the sum fits int64_t and the cast keeps its value.
  if (amount > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - rest ||
      static_cast<int64_t>(rest + amount) > balance) {
    return BetVerdict::OverBalance;
  }
  totals_[index(seat)] = rest + amount;
  current = amount;
  return BetVerdict::Accepted;
}

void BetBook::clear(int seat) {
  if (seat < 0 || seat >= kSeats) return;
  stakes_[index(seat)].fill(0);
  totals_[index(seat)] = 0;
}

void BetBook::clearAll() {
  for (int seat = 0; seat < kSeats; ++seat) clear(seat);
}

uint64_t BetBook::othersOn(int seat, int spot) const {
  uint64_t sum = 0;
  for (int other = 0; other < kSeats; ++other) {
    if (other != seat) sum += stakes_[index(other)][index(spot)];
  }
  return sum;
}

std::vector<int> BetBook::spotsOf(int seat) const {
  std::vector<int> ids;
  for (int spot = 0; spot < spots_.size(); ++spot) {
    if (stakes_[index(seat)][index(spot)] > 0) ids.push_back(spot);
  }
  return ids;
}

int64_t BetBook::winnings(int seat, int number) const {
  return spots_.winnings(stakes_[index(seat)], number);
}

}  // namespace quorvin::server::roulette
