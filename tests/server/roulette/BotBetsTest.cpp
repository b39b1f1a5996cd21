/*
 * Tests the bets chosen for bots by placing them in a real BetBook with the same balance and
 * minimum, so the croupier's rules decide whether they are valid. Fixed seeds make each run repeat
 * the same choices.
 */
#include "server/tables/roulette/BotBets.h"

#include <gtest/gtest.h>

#include <set>

#include "server/tables/roulette/BetBook.h"

namespace quorvin::server::roulette {
namespace {

using ::roulette::SpotTable;
using ::roulette::Variant;

// Over many rounds bots bet on every kind of spot, always as the croupier would accept it.
TEST(BotBetsTest, VariedBetsTheBookAccepts) {
  std::mt19937_64 random(7);
  std::set<size_t> sizes;
  for (Variant variant : {Variant::European, Variant::American}) {
    for (int round = 0; round < 400; ++round) {
      const int64_t balance = 500 + round * 37;
      const auto bets = chooseBotBets(variant, 100, balance, random);
      ASSERT_FALSE(bets.empty());
      ASSERT_LE(bets.size(), 4u);
      BetBook book(variant);
      for (const auto& [spot, amount] : bets) {
        EXPECT_EQ(book.place(0, spot, amount, balance, 100), BetVerdict::Accepted) << spot << " " << amount;
        EXPECT_EQ(amount % 100, 0u);
        sizes.insert(SpotTable::of(variant).spot(spot).numbers.size());
      }
      // A bot stakes at most a fifth of its balance, but never less than one minimum bet: 100 at a
      // balance of 500, up to 3,052 at 15,263.
      EXPECT_LE(static_cast<int64_t>(book.total(0)), std::max<int64_t>(balance / 5, 100));
    }
  }
  EXPECT_EQ(sizes, (std::set<size_t>{1, 2, 3, 4, 6, 12, 18}));
}

TEST(BotBetsTest, NothingBelowTheMinimum) {
  std::mt19937_64 random(1);
  EXPECT_TRUE(chooseBotBets(Variant::European, 100, 99, random).empty());
  const auto bets = chooseBotBets(Variant::European, 100, 100, random);
  // A fifth of 100 is only 20, yet one bet of the minimum is still made.
  ASSERT_EQ(bets.size(), 1u);
  EXPECT_EQ(bets[0].second, 100u);
}

}  // namespace
}  // namespace quorvin::server::roulette
