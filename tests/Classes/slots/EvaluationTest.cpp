/*
 * Checks how a stopped grid of five reels and three rows becomes line wins, a bonus trigger and
 * free spins. The fixture maps letters to symbols, and grid turns three five-letter strings into
 * the SlotGrid that SlotLines::computeResults evaluates for a number of lines and a free spin
 * table. The tests then read the winning lines, the bonus flag, the free spins and the pay from
 * the result.
 */
#include <gtest/gtest.h>

#include <map>

#include "SlotsFixture.h"
#include "slots/SlotLines.h"

namespace slots_test {
namespace {

// A = pays 3+, B = pays 2+, C = run of 4 pays 0, W wild, S scatter, X bonus, o/p/q fillers that
// never pay.
class EvaluationTest : public SlotsFixture {
 protected:
  EvaluationTest() {
    // The last list is indexed by run length: the third entry, 5, pays a run of three, the fourth
    // pays 10 and the fifth 20.
    symbols_['A'] = symbol("a", "1,1,1,1,1", "0,0,5,10,20");
    symbols_['B'] = symbol("b", "1,1,1,1,1", "0,2,10,20,50");
    symbols_['C'] = symbol("c", "1,1,1,1,1", "0,0,5,0,20");
    symbols_['W'] = symbol("w", "1,1,1,1,1", "", "wild");
    symbols_['S'] = symbol("s", "1,1,1,1,1", "", "scatter");
    symbols_['X'] = symbol("x", "1,1,1,1,1", "", "bonus");
    symbols_['o'] = symbol("o", "1,1,1,1,1");
    symbols_['p'] = symbol("p", "1,1,1,1,1");
    symbols_['q'] = symbol("q", "1,1,1,1,1");
  }
  // Rows given top, middle, bottom; five letters each.
  SlotGrid grid(const std::string& top, const std::string& middle, const std::string& bottom) {
    SlotGrid g{};
    for (int reel = 0; reel < 5; ++reel) {
      g[reel][2] = symbols_.at(top[reel]);
      g[reel][1] = symbols_.at(middle[reel]);
      g[reel][0] = symbols_.at(bottom[reel]);
    }
    return g;
  }
  std::map<char, engine::RefPtr<SymbolMeta>> symbols_;
};

// Free spins by number of scatters: three give 5, four give 11, and six still give the last entry,
// 20.
constexpr std::array<int, 3> kDefaultTable = {5, 11, 20};

TEST_F(EvaluationTest, PaylineWalks) {
  struct Case {
    const char* name;
    const char* top;
    const char* middle;
    const char* bottom;
    int lines;
    // Winning lines as "line:count:symbol" in ascending order.
    std::vector<std::string> wins;
  };
  const std::vector<Case> cases = {
      {"wild before the first symbol", "opqop", "WAABC", "pqopq", 1, {"0:3:a"}},
      {"wild only", "opqop", "WWWWW", "pqopq", 1, {}},
      {"wilds inside the run", "opqop", "AWAWS", "pqopq", 1, {"0:4:a"}},
      {"scatter first ends the walk", "opqop", "SAAAA", "pqopq", 1, {}},
      {"bonus breaks a run", "opqop", "AAXAA", "pqopq", 1, {}},
      {"run not starting at reel 0 never pays", "opqop", "oAAAA", "pqopq", 1, {}},
      {"two of a 2+ symbol", "opqop", "BWopq", "pqopq", 1, {"0:2:b"}},
      {"a paying run of 4 that pays 0 still wins", "opqop", "CCCCo", "pqopq", 1, {"0:4:c"}},
      {"top and bottom rows", "AAAAA", "opqop", "BBBqo", 3, {"1:5:a", "2:3:b"}},
      {"lines beyond those played are not evaluated", "AoqoA", "oAoAo", "pqApq", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotResults* results = SlotLines::computeResults(grid(c.top, c.middle, c.bottom), c.lines, kDefaultTable);
    std::vector<std::string> wins;
    for (size_t i = 0; i < results->numLines(); ++i) {
      LineResult* r = results->getResult(i);
      wins.push_back(std::to_string(r->getLine()) + ":" + std::to_string(r->getCount()) + ":" +
                     r->getSymbol()->getFrameName().substr(0, 1));
    }
    EXPECT_EQ(wins, c.wins);
  }
}

TEST_F(EvaluationTest, EveryOneOfTheThirteenLinesFollowsItsRows) {
  for (int line = 0; line < SlotPaylines::kLines; ++line) {
    SCOPED_TRACE(line);
    std::string rows[3] = {"opqop", "pqopq", "qopqo"};  // bottom, middle, top: no accidental runs
    for (int reel = 0; reel < 5; ++reel) rows[SlotPaylines::kRowsOfLine[line][reel]][reel] = 'A';
    SlotResults* results = SlotLines::computeResults(grid(rows[2], rows[1], rows[0]), 13, kDefaultTable);
    ASSERT_GE(results->numLines(), 1u);
    bool found = false;
    for (size_t i = 0; i < results->numLines(); ++i) {
      LineResult* r = results->getResult(i);
      if (r->getLine() == line) {
        found = true;
        EXPECT_EQ(r->getCount(), 5);
      } else {
        // Another line sharing the first cells wins a shorter run only.
        EXPECT_LT(r->getCount(), 5);
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(EvaluationTest, BonusCountsReelsAndScattersCountCells) {
  // Bonus on reels 0, 2 and 4: triggered; three bonus symbols on reel 1 only: not.
  EXPECT_TRUE(SlotLines::computeResults(grid("Xoooo", "ooXoo", "ooooX"), 13, kDefaultTable)->getBonus());
  EXPECT_FALSE(SlotLines::computeResults(grid("oXooo", "oXooo", "oXooo"), 13, kDefaultTable)->getBonus());
  struct Case {
    const char *top, *middle, *bottom;
    int freeSpins;
  };
  for (const Case& c :
       {Case{"SSooo", "ooooo", "ooooo", 0}, Case{"Soooo", "oSooo", "ooSoo", 5}, Case{"SSooo", "SSooo", "ooooo", 11},
        Case{"SSSoo", "SSSoo", "ooooo", 20}, Case{"SAAAA", "Soooo", "Soooo", 5}}) {
    // Position does not matter for scatters: four of them on just two reels give 11, and three
    // stacked on reel 0 give 5.
    SCOPED_TRACE(std::string(c.top) + "/" + c.middle + "/" + c.bottom);
    EXPECT_EQ(SlotLines::computeResults(grid(c.top, c.middle, c.bottom), 13, kDefaultTable)->getFreeSpins(),
              c.freeSpins);
  }
}

TEST_F(EvaluationTest, LinePayIsSixtyFourBitAndSaturates) {
  SlotResults* results = SlotLines::computeResults(grid("opqop", "BBBqo", "AAAAA"), 3, kDefaultTable);
  ASSERT_EQ(results->numLines(), 2u);  // a 5-run of A on line 2 pays 20, a 3-run of B on line 0 pays 10
  // The argument is the bet on one line, multiplied by the summed pays: (20 + 10) * 100 = 3000.
  EXPECT_EQ(results->win(100), 3000u);
  EXPECT_EQ(results->win(uint64_t{1} << 40), uint64_t{30} << 40);
  // A quarter of the largest value times 30 does not fit in 64 bits, so the result must stop at
  // the maximum and not wrap to a small win.
  EXPECT_EQ(results->win(~uint64_t{0} / 4), ~uint64_t{0});
}

}  // namespace
}  // namespace slots_test
