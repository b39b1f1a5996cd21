/*
 * Checks the roulette rules as plain data, without a screen: the order and colours of the two
 * wheels, the numbers behind each bet spot, and the payouts. The expected values are lists and
 * sums written out by hand, or a recount that does not go through winnings(). Spot ids are shared
 * by the board, the packets and the stakes, where a stake's index is its spot id, so a shifted id
 * would move bets to other numbers.
 */
#include "rules/RouletteSpots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace roulette {
namespace {

// These are the red numbers themselves. SpotTable::kRed is something else, the id of the spot that
// bets on them.
const std::vector<int> kRed = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
constexpr Variant kVariants[] = {Variant::European, Variant::American};

// Both ends are included: range(2, 36, 2) gives the 18 even numbers. The step must be positive, or
// the loop would not end.
std::vector<int> range(int from, int to, int step = 1) {
  std::vector<int> numbers;
  for (int n = from; n <= to; n += step) numbers.push_back(n);
  return numbers;
}

TEST(RouletteWheelTest, ColoursFollowTheWheelOrderOfEitherVariant) {
  for (Variant variant : kVariants) {
    SCOPED_TRACE(static_cast<int>(variant));
    for (int n = 1; n <= 36; ++n) {
      const bool red = std::find(kRed.begin(), kRed.end(), n) != kRed.end();
      EXPECT_EQ(isRed(n, variant), red) << n;
      EXPECT_EQ(isBlack(n, variant), !red) << n;
    }
    // Neither colour applies to the zeros or to values off the wheel, so isBlack cannot simply be
    // the opposite of isRed.
    for (int zero : {0, kDoubleZero, -1, 38}) {
      EXPECT_FALSE(isRed(zero, variant)) << zero;
      EXPECT_FALSE(isBlack(zero, variant)) << zero;
    }
  }
}

TEST(RouletteWheelTest, WheelsHoldEveryNumberOnceAndReverseIndexCountsTheOtherWay) {
  EXPECT_EQ(pocketCount(Variant::European), 37);
  EXPECT_EQ(pocketCount(Variant::American), 38);
  for (Variant variant : kVariants) {
    // Sorts a copy, since the order of the pockets is itself what the wheel table holds. The
    // result must be 0 to 36, or 0 to 37 with the double zero as 37, with no gap or repeat.
    std::vector<int> sorted(wheelOrder(variant).begin(), wheelOrder(variant).end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, range(0, pocketCount(variant) - 1));
  }
  struct Case {
    Variant variant;
    int n, reverse;
  };
  // The reverse index is (pockets - index) % pockets. On the European wheel 17 sits at index 8, so
  // 37 - 8 = 29; 0 stays at 0 instead of becoming 37. A number that is not on the wheel gives -1.
  for (const Case& c : std::initializer_list<Case>{{Variant::European, 0, 0},
                                                   {Variant::European, 32, 36},
                                                   {Variant::European, 26, 1},
                                                   {Variant::European, 17, 29},
                                                   {Variant::European, kDoubleZero, -1},
                                                   {Variant::American, 0, 0},
                                                   {Variant::American, kDoubleZero, 19},
                                                   {Variant::American, 2, 1},
                                                   {Variant::American, 28, 37},
                                                   {Variant::American, 38, -1}}) {
    EXPECT_EQ(reverseIndexOf(c.n, c.variant), c.reverse) << static_cast<int>(c.variant) << " " << c.n;
  }
}

// size() counts the remove spot, which is the last id and takes no bets: the European table has
// 157 bet spots and then id 157 for removing.
TEST(SpotTableTest, CountsAndTheRemoveSpot) {
  const SpotTable& european = SpotTable::of(Variant::European);
  const SpotTable& american = SpotTable::of(Variant::American);
  EXPECT_EQ(european.size(), 158);
  EXPECT_EQ(american.size(), 159);
  EXPECT_EQ(american.size(), SpotTable::kMaxSpots);
  for (const SpotTable* table : {&european, &american}) {
    const Spot& remove = table->spot(table->removeSpot());
    EXPECT_TRUE(remove.numbers.empty());
    EXPECT_EQ(remove.multiplier(), 0);
    EXPECT_FALSE(table->isBetSpot(table->removeSpot()));
    EXPECT_FALSE(table->isBetSpot(-1));
    EXPECT_TRUE(table->isBetSpot(table->removeSpot() - 1));
  }
  EXPECT_EQ(european.removeSpot(), 157);
  EXPECT_EQ(american.removeSpot(), 158);
}

// How many spots cover how many numbers, and that each pays 36 / count.
TEST(SpotTableTest, SpotSizesAndMultipliers) {
  // The 60 pairs are 57 inside the grid and 3 with the zero. On the American board 2 touches both
  // zeros, so that pair becomes a group of three: 59 pairs and 15 threes, plus one more single
  // number for the double zero.
  const std::map<int, int> european = {{1, 37}, {2, 60}, {3, 14}, {4, 23}, {6, 11}, {12, 6}, {18, 6}};
  const std::map<int, int> american = {{1, 38}, {2, 59}, {3, 15}, {4, 23}, {6, 11}, {12, 6}, {18, 6}};
  const std::map<int, int> multipliers = {{1, 36}, {2, 18}, {3, 12}, {4, 9}, {6, 6}, {12, 3}, {18, 2}};
  for (Variant variant : kVariants) {
    const SpotTable& table = SpotTable::of(variant);
    std::map<int, int> sizes;
    // Stops before the remove spot, which has no numbers and so no entry in the multipliers.
    for (int id = 0; id < table.removeSpot(); ++id) {
      const Spot& spot = table.spot(id);
      ++sizes[static_cast<int>(spot.numbers.size())];
      EXPECT_EQ(spot.multiplier(), multipliers.at(static_cast<int>(spot.numbers.size()))) << id;
    }
    EXPECT_EQ(sizes, variant == Variant::European ? european : american);
  }
}

TEST(SpotTableTest, NumbersOfEachKindOfSpot) {
  struct Case {
    Variant variant;
    int id;
    std::vector<int> numbers;
  };
  const Variant E = Variant::European, A = Variant::American;
  // The lists are compared in order, so {4, 1} and {1, 4} would differ. Ids 0 to 36 equal their
  // number, but the double zero, number 37, has id 157; id 37 is the pair of 1 and 0 on both
  // boards. Each group is tested near its first and last id, where a wrong count would show.
  const std::vector<Case> cases = {
      {E, 0, {0}},
      {E, 36, {36}},
      {E, 37, {1, 0}},
      {E, 38, {2, 0}},
      {E, 39, {3, 0}},
      {A, 37, {1, 0}},
      {A, 38, {2, 0, 37}},
      {A, 39, {3, 37}},
      {E, 40, {4, 1}},
      {E, 72, {36, 33}},
      {E, 73, {1, 2}},
      {E, 74, {2, 3}},
      {A, 96, {35, 36}},
      {A, 97, {0, 1, 2}},
      {A, 98, {0, 2, 3}},
      {E, 99, {1, 2, 4, 5}},
      {E, 100, {2, 3, 5, 6}},
      {E, 120, {32, 33, 35, 36}},
      {E, 121, {1, 2, 3}},
      {A, 132, {34, 35, 36}},
      {E, 133, {1, 2, 3, 0}},
      {A, 133, {1, 2, 3, 0}},
      {E, 134, range(1, 6)},
      {A, 144, range(31, 36)},
      {E, 145, range(2, 36, 2)},
      {A, 146, range(1, 35, 2)},
      {A, 147, kRed},
      {E, 149, range(1, 12)},
      {A, 151, range(25, 36)},
      {E, 152, range(1, 34, 3)},
      {E, 154, range(3, 36, 3)},
      {A, 155, range(1, 18)},
      {E, 156, range(19, 36)},
      {A, 157, {37}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpotTable::of(c.variant).spot(c.id).numbers, c.numbers)
        << static_cast<int>(c.variant) << " spot " << c.id;
  }
  const Spot& black = SpotTable::of(A).spot(SpotTable::kBlack);
  EXPECT_EQ(black.numbers.size(), 18u);
  EXPECT_TRUE(black.covers(2));
  // A zero loses for both colours.
  for (int zero : {0, 37}) {
    EXPECT_FALSE(black.covers(zero));
    EXPECT_FALSE(SpotTable::of(A).spot(SpotTable::kRed).covers(zero));
  }
}

// One chip on every spot: each number returns the multipliers of the spots whose lists name it.
TEST(SpotTableTest, WinningsOfAChipEverywhereMatchACountOfTheCoveringSpots) {
  for (Variant variant : kVariants) {
    const SpotTable& table = SpotTable::of(variant);
    // The remove spot gets a chip as well. It covers no number, so it adds nothing to either side
    // of the comparison.
    const std::vector<uint64_t> stakes(static_cast<size_t>(table.size()), 1);
    for (int n = 0; n < pocketCount(variant); ++n) {
      int64_t expected = 0;
      for (int id = 0; id < table.size(); ++id) {
        const std::vector<int>& numbers = table.spot(id).numbers;
        if (std::find(numbers.begin(), numbers.end(), n) != numbers.end()) expected += table.spot(id).multiplier();
      }
      EXPECT_EQ(table.winnings(stakes, n), expected) << static_cast<int>(variant) << " " << n;
    }
    // A number outside the wheel pays 0 rather than failing; 37 is such a number for the European
    // wheel but not for the American one.
    EXPECT_EQ(table.winnings(stakes, pocketCount(variant)), 0);
    EXPECT_EQ(table.winnings(stakes, -1), 0);
  }
  // Worked by hand: an inner number of the grid, and the zeros.
  const std::vector<uint64_t> ones(SpotTable::kMaxSpots, 1);
  // For 17: the number itself, four pairs, four corners, its row of three, two double rows, dozen
  // and column at 3 each, and odd, black and low at 2 each, 180 in all. ones is one stake longer
  // than the European table, and the extra stake is ignored.
  EXPECT_EQ(SpotTable::of(Variant::European).winnings(ones, 17), 36 + 4 * 18 + 4 * 9 + 12 + 2 * 6 + 3 * 2 + 2 * 3);
  EXPECT_EQ(SpotTable::of(Variant::European).winnings(ones, 0), 36 + 3 * 18 + 2 * 12 + 9);
  EXPECT_EQ(SpotTable::of(Variant::American).winnings(ones, 0), 36 + 18 + 12 + 2 * 12 + 9);
  EXPECT_EQ(SpotTable::of(Variant::American).winnings(ones, 37), 36 + 12 + 18);
}

TEST(SpotTableTest, WinningsOfStakesAndTheirLimits) {
  const SpotTable& table = SpotTable::of(Variant::American);
  std::vector<uint64_t> stakes(SpotTable::kMaxSpots, 0);
  stakes[17] = 100;
  stakes[SpotTable::kBlack] = 50;
  stakes[SpotTable::kRed] = 30;
  stakes[SpotTable::kLow] = 10;
  // 17 is black and low: 100 * 36, 50 * 2 and 10 * 2, while the 30 on red is lost. 18 is red and
  // low, which gives 60 + 20.
  EXPECT_EQ(table.winnings(stakes, 17), 3600 + 100 + 0 + 20);
  EXPECT_EQ(table.winnings(stakes, 18), 30 * 2 + 10 * 2);
  // Stakes shorter than the table count the rest as 0.
  EXPECT_EQ(table.winnings(std::span(stakes).first(18), 17), 3600);
  // 36 * 2^62 does not fit even in 64 unsigned bits. The result stops at the largest int64 instead
  // of wrapping to a small or negative win.
  stakes[17] = uint64_t{1} << 62;
  EXPECT_EQ(table.winnings(stakes, 17), std::numeric_limits<int64_t>::max());
  stakes[17] = uint64_t{1} << 58;  // 36 * 2^58 fits in 64 bits but not in int64
  EXPECT_EQ(table.winnings(stakes, 17), std::numeric_limits<int64_t>::max());
}

}  // namespace
}  // namespace roulette
