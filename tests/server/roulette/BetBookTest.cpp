/*
 * Tests the book of one roulette table's bets, which holds each seat's stakes by spot. Bets go in
 * through place(), which takes seat, spot, amount, balance and minimum and answers with a verdict;
 * stakes, totals, winnings and the other seats' markers are then read from the same state. Spot
 * numbers depend on the wheel's variant.
 */
#include "server/tables/roulette/BetBook.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvin::server::roulette {
namespace {

using ::roulette::SpotTable;
using ::roulette::Variant;

TEST(BetBookTest, ASpotBetReplacesTheSeatsStakeThere) {
  BetBook book(Variant::European);
  EXPECT_EQ(book.place(1, 17, 100, 1000, 10), BetVerdict::Accepted);
  EXPECT_EQ(book.place(1, 17, 300, 1000, 10), BetVerdict::Accepted);
  EXPECT_EQ(book.place(1, SpotTable::kRed, 50, 1000, 10), BetVerdict::Accepted);
  EXPECT_EQ(book.stake(1, 17), 300u);
  EXPECT_EQ(book.total(1), 350u);
  // Zero takes the stake off the spot and is accepted although it is below the minimum of 10.
  EXPECT_EQ(book.place(1, 17, 0, 1000, 10), BetVerdict::Accepted);
  EXPECT_EQ(book.total(1), 50u);
  EXPECT_EQ(book.spotsOf(1), (std::vector<int>{SpotTable::kRed}));
}

TEST(BetBookTest, RefusesWhatTheRulesDoNotAllowAndChangesNothing) {
  BetBook european(Variant::European);
  BetBook american(Variant::American);
  EXPECT_EQ(european.place(0, 10, 600, 1000, 100), BetVerdict::Accepted);
  struct Case {
    BetBook* book;
    int spot;
    uint64_t amount;
    BetVerdict verdict;
  };
  const Case cases[] = {
      {&european, -1, 100, BetVerdict::UnknownSpot},
      {&european, 158, 100, BetVerdict::UnknownSpot},
      {&european, 157, 100, BetVerdict::RemoveSpot},  // European: 157 is the remove spot
      {&american, 158, 100, BetVerdict::RemoveSpot},
      {&european, 11, 99, BetVerdict::BelowMinimum},
      {&european, 11, 401, BetVerdict::OverBalance},  // 600 already on 10
      {&european, 11, std::numeric_limits<uint64_t>::max(), BetVerdict::OverBalance},
      {&european, 11, uint64_t{1} << 63, BetVerdict::OverBalance},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.book->place(0, c.spot, c.amount, 1000, 100), c.verdict) << c.spot << " " << c.amount;
  }
  EXPECT_EQ(european.total(0), 600u);
  EXPECT_EQ(european.stake(0, 11), 0u);
  EXPECT_EQ(american.total(0), 0u);
  EXPECT_EQ(american.place(0, SpotTable::kDoubleZeroStraight, 100, 1000, 100), BetVerdict::Accepted);
  // Raising 10 to the whole balance is fine: the old stake is replaced, not added.
  EXPECT_EQ(european.place(0, 10, 1000, 1000, 100), BetVerdict::Accepted);
  EXPECT_EQ(european.place(5, 10, 100, 1000, 100), BetVerdict::UnknownSpot);  // not a seat
}

TEST(BetBookTest, SettlesEachSeatAndShowsOthersTheirMarkers) {
  BetBook book(Variant::American);
  book.place(0, 17, 100, 10'000, 10);
  book.place(0, SpotTable::kBlack, 50, 10'000, 10);
  book.place(0, SpotTable::kRed, 30, 10'000, 10);
  book.place(0, SpotTable::kLow, 10, 10'000, 10);
  book.place(2, 38, 200, 10'000, 10);  // 2, 0 and 00
  book.place(3, 17, 40, 10'000, 10);
  // Winnings include the stake: 100 on 17 gives 3,600, 50 on black gives 100 and 10 on the low
  // half gives 20, while red loses.
  EXPECT_EQ(book.winnings(0, 17), 3720);
  EXPECT_EQ(book.winnings(2, 17), 0);
  // 37 stands for 00, and a bet on three numbers returns twelve times its stake.
  EXPECT_EQ(book.winnings(2, 37), 2400);
  EXPECT_EQ(book.winnings(3, 17), 1440);
  // A seat's own stake is left out: seat 0 sees only the 40 of seat 3.
  EXPECT_EQ(book.othersOn(0, 17), 40u);
  EXPECT_EQ(book.othersOn(3, 17), 100u);
  EXPECT_EQ(book.othersOn(2, 38), 0u);
  book.clear(0);
  EXPECT_EQ(book.total(0), 0u);
  EXPECT_EQ(book.winnings(0, 17), 0);
  EXPECT_EQ(book.total(3), 40u);
  book.clearAll();
  EXPECT_EQ(book.total(3), 0u);
}

}  // namespace
}  // namespace quorvin::server::roulette
