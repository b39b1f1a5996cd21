/*
 * Picks a bot's random bets for a round. chooseBotBets sets a budget from the balance, then draws
 * a few times: a kind of bet, a spot of that kind, and a number of chips the budget still covers.
 * The randomness comes from the caller's generator, so the same generator state and arguments give
 * the same bets.
 */
#include "server/tables/roulette/BotBets.h"

#include <algorithm>
#include <array>

namespace quorvin::server::roulette {
namespace {

using ::roulette::SpotTable;

// The kinds of bet a bot makes, by their first id and how many there are.
struct Kind {
  int first;
  int count;
};

int pick(std::mt19937_64& random, int from, int to) {
  return std::uniform_int_distribution<int>(from, to)(random);
}

}  // namespace

std::vector<std::pair<int, uint64_t>> chooseBotBets(::roulette::Variant variant, int64_t minBet, int64_t balance,
                                                    std::mt19937_64& random) {
  const SpotTable& table = SpotTable::of(variant);
  const int straights = variant == ::roulette::Variant::American ? 38 : 37;
  // Each entry is equally likely; the range from kEven to kHigh stands twice, so it is drawn two
  // times in eight.
  const std::array<Kind, 8> kinds = {{{0, 37},
                                      {SpotTable::kFirstLeftSplit, SpotTable::kFirstUpSplit - SpotTable::kFirstLeftSplit},
                                      {SpotTable::kFirstUpSplit, SpotTable::kFirstCorner - SpotTable::kFirstUpSplit},
                                      {SpotTable::kFirstCorner, SpotTable::kFirstStreet - SpotTable::kFirstCorner},
                                      {SpotTable::kFirstStreet, SpotTable::kFirstSixLine - SpotTable::kFirstStreet},
                                      {SpotTable::kFirstSixLine, SpotTable::kEven - SpotTable::kFirstSixLine},
                                      {SpotTable::kEven, SpotTable::kHigh - SpotTable::kEven + 1},
                                      {SpotTable::kEven, SpotTable::kHigh - SpotTable::kEven + 1}}};
  std::vector<std::pair<int, uint64_t>> bets;
  const int64_t unit = std::max<int64_t>(minBet, 1);
  // With a minimum of 100, a balance of 1000 gives 200 (a fifth), 300 gives 100 (one minimum bet),
  // and 50 stays 50, less than a unit, so the loop does not run.
  int64_t budget = std::min(balance, std::max(balance / 5, unit));
  const int wanted = pick(random, 1, 4);
  for (int i = 0; i < wanted && budget >= unit; ++i) {
    const Kind& kind = kinds[static_cast<size_t>(pick(random, 0, static_cast<int>(kinds.size()) - 1))];
    int spot = kind.first + pick(random, 0, kind.count - 1);
    // The first kind covers ids 0 to 36. On an American wheel one such draw in 38 becomes the
    // double zero, which leaves each number 1/37 of 37/38, also 1/38.
    if (kind.first == 0 && straights == 38 && pick(random, 0, 37) == 37) spot = SpotTable::kDoubleZeroStraight;
    if (!table.isBetSpot(spot)) continue;
    const int64_t chips = std::min<int64_t>(pick(random, 1, 5), budget / unit);
    const uint64_t amount = static_cast<uint64_t>(chips * unit);
    // BetBook::place replaces a spot's stake, so of two entries for one spot only the second would
    // count; they are merged here.
    auto same = std::find_if(bets.begin(), bets.end(), [spot](const auto& bet) { return bet.first == spot; });
    if (same != bets.end()) {
      same->second += amount;
    } else {
      bets.emplace_back(spot, amount);
    }
    budget -= chips * unit;
  }
  return bets;
}

}  // namespace quorvin::server::roulette
