/*
 * Checks the computed returns and probabilities of slot machines against independent sources: kept
 * sheets, hand-worked formulas, a simulation, reels stepped in a scene and a full count of a tiny
 * machine's grids. Machines are loaded by name or built from a value map, then passed to
 * SlotParSheet or SlotSpinDistribution. Exact results are held to rounding error, while sampled
 * ones get a margin based on their statistical spread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "SlotsFixture.h"
#include "slots/SlotLine.h"
#include "slots/SlotLines.h"
#include "slots/SlotParSheet.h"
#include "slots/SlotSpinDistribution.h"

namespace slots_test {
namespace {

using ParSheetTest = SlotsFixture;

// The return each "### name" section of the kept par sheets states.
std::map<std::string, double> keptReturns() {
  // If the file can't be opened the loop does not run and the map stays empty; the test then fails
  // on its check for a sheet.
  std::ifstream in(std::string(QUORVIN_DOCS_DIR) + "/SLOTS_PAR_SHEETS.md");
  std::map<std::string, double> returns;
  std::string line, machine;
  while (std::getline(in, line)) {
    // The name ends at the next space. Without one, find returns npos and substr takes the rest of
    // the line.
    if (line.rfind("### ", 0) == 0) machine = line.substr(4, line.find(' ', 4) - 4);
    if (line.rfind("return: ", 0) == 0 && !machine.empty()) returns[machine] = std::stod(line.substr(8));
  }
  return returns;
}

TEST_F(ParSheetTest, EveryShippedMachineMatchesItsKeptSheetAndIsInRange) {
  const std::map<std::string, double> kept = keptReturns();
  for (const char* name : {"classic", "tickets", "wheel"}) {
    SCOPED_TRACE(name);
    const SlotParSheet::Exact exact = SlotParSheet::exact(SlotMachine::load(name), false);
    ASSERT_TRUE(kept.count(name)) << "docs/SLOTS_PAR_SHEETS.md has no sheet for the machine";
    // The computed total is a fraction and the sheet states a percentage, hence the factor 100.
    // The tolerance is half a unit in the fourth decimal place.
    EXPECT_NEAR(exact.total * 100, kept.at(name), 0.00005) << "the description changed: run quorvin-slots-report";
    EXPECT_GE(exact.total, 0.94);
    EXPECT_LE(exact.total, 0.97);
  }
}

TEST_F(ParSheetTest, ExactFiguresOfASmallMachine) {
  // Reels of 20: A x3, W x1, S x1 and a filler x15 on every reel. A pays 3/4/5 in a row: 1, 2, 4.
  engine::ValueMap a{
      {"name", engine::Value("a")}, {"counts", engine::Value("3,3,3,3,3")}, {"winnings", engine::Value("0,0,1,2,4")}};
  engine::ValueMap w{
      {"name", engine::Value("w")}, {"counts", engine::Value("1,1,1,1,1")}, {"special", engine::Value("wild")}};
  engine::ValueMap s{
      {"name", engine::Value("s")}, {"counts", engine::Value("1,1,1,1,1")}, {"special", engine::Value("scatter")}};
  engine::ValueMap o{{"name", engine::Value("o")}, {"counts", engine::Value("15,15,15,15,15")}};
  engine::ValueVector symbols{engine::Value(a), engine::Value(w), engine::Value(s), engine::Value(o)};
  const SlotMachine machine = SlotMachine::fromValueMap({{"symbols", engine::Value(symbols)}});
  const SlotParSheet::Exact e = SlotParSheet::exact(machine);
  // A line: a cell is A or W with 0.2, W alone with 0.05; all-wild runs pay nothing.
  const double p3 = (std::pow(0.2, 3) - std::pow(0.05, 3)) * 0.8, p4 = (std::pow(0.2, 4) - std::pow(0.05, 4)) * 0.8,
               p5 = std::pow(0.2, 5) - std::pow(0.05, 5);
  // Three in a row: 0.008 less the all-wild 0.000125, times 0.8 for a fourth cell that breaks the
  // run, is 0.0063. A run of five has no cell after it and so no such factor. The sum is 0.0063 *
  // 1 + 0.001275 * 2 + 0.0003196875 * 4 = 0.01012875.
  EXPECT_NEAR(e.lineReturn, p3 * 1 + p4 * 2 + p5 * 4, 1e-12);
  // One scatter copy of twenty: the three cells of a reel hold it with 3/20.
  double trigger = 0;
  // Each bit of the mask is a reel that shows its scatter. With one copy per reel, the number of
  // set bits is also the number of scatters, and three or more trigger free spins.
  for (int mask = 0; mask < 32; ++mask)
    if (__builtin_popcount(mask) >= 3)
      trigger += std::pow(0.15, __builtin_popcount(mask)) * std::pow(0.85, 5 - __builtin_popcount(mask));
  EXPECT_NEAR(e.freeSpinTrigger, trigger, 1e-12);
  const SlotParSheet::Simulated sim = SlotParSheet::simulate(machine, 200000, 7);
  // The simulation is a sample, so its margin grows with its own confidence figure, plus a fixed
  // 0.01.
  EXPECT_NEAR(sim.lineReturn, e.lineReturn, 4 * sim.confidence95 + 0.01);
  EXPECT_NEAR(sim.freeSpinTrigger, e.freeSpinTrigger, 0.002);
}

TEST_F(ParSheetTest, BonusRoundExpectations) {
  struct Case {
    const char* symbol;
    const char* settings;
    double expected;
  };
  // The first bag case is the plain mean: (5 + 10 + 15 + 25 + 50) / 5 = 21. A ticket with one
  // possible value comes to that value, 5.
  for (const Case& c : {Case{"bonus_bag", "5,10,15,25,50", 21}, Case{"bonus_bag", "1,2", 4.2},
                        Case{"bonus_ticket", "1,2,3", 0.5}, Case{"bonus_ticket", "5", 5}}) {
    SCOPED_TRACE(std::string(c.symbol) + " " + c.settings);
    engine::ValueMap b{
        {"name", engine::Value(c.symbol)}, {"counts", engine::Value("1,1,1,1,1")}, {"special", engine::Value("bonus")}};
    const SlotMachine machine = SlotMachine::fromValueMap(
        {{"bonus", engine::Value(c.settings)}, {"symbols", engine::Value(engine::ValueVector{engine::Value(b)})}});
    EXPECT_NEAR(SlotParSheet::bonusMultiplier(machine), c.expected, 1e-12);
  }
}

// The outcome model against the real reels: a few thousand stepped spins show every symbol in
// every cell as often as its share of the strip.
TEST_F(ParSheetTest, SteppedReelsFollowTheOutcomeModel) {
  SlotLines* lines = SlotLines::create("classic", engine::Rect(80, 131, 860, 517), 20, 20);
  scene_->addChild(lines);
  const SlotMachine& machine = lines->getMachine();
  constexpr int kSpins = 1500;
  std::map<const SymbolMeta*, std::array<int, 5>> seen;
  for (int spin = 0; spin < kSpins; ++spin) {
    lines->spin();
    // The clock must run long enough for all reels to stop, as the assertion below demands; a grid
    // read earlier would not be a result.
    director_.advance(3.6f, 1 / 30.0f);
    ASSERT_FALSE(lines->isSpinning());
    const SlotGrid grid = lines->grid();
    for (int reel = 0; reel < 5; ++reel) {
      // Counts the middle row only. A symbol's first lookup creates five zeros, so one that never
      // appears is still compared below, with frequency 0.
      ++seen[grid[reel][1]][reel];
      // Three distinct copies at rest.
      EXPECT_NE(lines->getLine(reel)->symbolAt(0), lines->getLine(reel)->symbolAt(1));
    }
  }
  for (const SymbolMeta* symbol : machine.getSymbols()) {
    for (int reel = 0; reel < 5; ++reel) {
      const double p = double(symbol->count(reel)) / machine.reelLength(reel);
      // Standard deviation of a frequency over kSpins trials: for p = 0.1 it is about 0.0077, so
      // 4.5 of them allow about 0.035. The added 1e-9 leaves room for rounding when p is 0 or 1
      // and the deviation is 0.
      const double sd = std::sqrt(p * (1 - p) / kSpins);
      EXPECT_NEAR(double(seen[symbol][reel]) / kSpins, p, 4.5 * sd + 1e-9)
          << symbol->getFrameName() << " reel " << reel;
    }
  }
}

}  // namespace
}  // namespace slots_test

namespace slots_test {
namespace {

// Every grid of a tiny machine (reels of four copies: 24 ordered triples each, 24^5 grids)
// evaluated by the game's evaluation, against the reel-by-reel computation.
TEST_F(ParSheetTest, SpinDistributionMatchesEveryGridOfATinyMachine) {
  auto entry = [](const char* name, const char* counts, const char* winnings, const char* special) {
    engine::ValueMap m{{"name", engine::Value(name)}, {"counts", engine::Value(counts)}};
    // An empty string leaves the key out of the map altogether.
    if (*winnings) m["winnings"] = engine::Value(winnings);
    if (*special) m["special"] = engine::Value(special);
    return engine::Value(m);
  };
  // The counts add up to four on every reel; on reel 2 they are 2 + 0 + 1 + 0 + 1. Scatters sit
  // only on reels 1, 3 and 4, one copy each, so a grid holds at most three and gives either 0 or 2
  // free spins.
  const SlotMachine machine = SlotMachine::fromValueMap(
      {{"scatter", engine::Value("2,3,4")},
       {"symbols", engine::Value(engine::ValueVector{
                       entry("a", "1,1,2,1,2", "0,2,5,0,20", ""), entry("c", "1,1,0,1,1", "1,1,3,9,27", ""),
                       entry("w", "1,0,1,1,0", "", "wild"), entry("s", "0,1,0,1,1", "", "scatter"),
                       entry("x", "1,1,1,0,0", "", "bonus")})}});
  std::array<std::vector<const SymbolMeta*>, 5> strips;
  for (const SymbolMeta* s : machine.getSymbols())
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < s->count(r); ++c) strips[r].push_back(s);
  std::array<std::vector<std::array<const SymbolMeta*, 3>>, 5> triples;
  for (int r = 0; r < 5; ++r) {
    // The loops below index four copies, so a strip of another length must stop the test here.
    ASSERT_EQ(strips[r].size(), 4u);
    // Picks copies, not symbols: 4 * 3 * 2 = 24 ordered triples. Reel 2 has two copies of one
    // symbol, so some triples look alike; they must stay, because the repeats carry that symbol's
    // weight.
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 4; ++c)
          if (a != b && b != c && a != c) triples[r].push_back({strips[r][a], strips[r][b], strips[r][c]});
  }
  // Holds plain sums during the count; they become means only when divided by grids in the
  // comparisons.
  SlotSpinDistribution::Moments brute;
  double hits = 0, grids = 0;
  std::map<double, double> wins;  // grids by line win
  SlotGrid grid{};
  SlotOutcome outcome;
  for (const auto& t0 : triples[0])
    for (const auto& t1 : triples[1])
      for (const auto& t2 : triples[2])
        for (const auto& t3 : triples[3])
          for (const auto& t4 : triples[4]) {
            grid = {t0, t1, t2, t3, t4};
            SlotLines::evaluate(grid, 13, machine.getFreeSpins(), outcome);
            double w = 0;
            for (int i = 0; i < outcome.numLines; ++i) w += outcome.lines[i].symbol->getWinning(outcome.lines[i].count);
            // The bonus flag becomes 0 or 1, so its sum is the number of triggering grids, and its
            // square needs no sum of its own.
            const double n = outcome.freeSpins, b = outcome.bonus;
            brute.w += w;
            brute.w2 += w * w;
            brute.wn += w * n;
            brute.wb += w * b;
            brute.n += n;
            brute.n2 += n * n;
            brute.nb += n * b;
            brute.b += b;
            hits += w > 0 || n > 0 || b > 0;
            // Wins are sums of whole numbers, which a double holds exactly, so equal wins share
            // one key.
            ++wins[w];
            ++grids;
          }
  const SlotSpinDistribution::Moments m = SlotSpinDistribution::moments(machine);
  // The tolerance is 1e-9 for means up to 1 and relative above that, since the squared terms can
  // be much larger.
  for (const auto& [name, exact, counted] :
       {std::tuple{"E[W]", m.w, brute.w}, std::tuple{"E[W^2]", m.w2, brute.w2}, std::tuple{"E[WN]", m.wn, brute.wn},
        std::tuple{"E[Wb]", m.wb, brute.wb}, std::tuple{"E[N]", m.n, brute.n}, std::tuple{"E[N^2]", m.n2, brute.n2},
        std::tuple{"E[Nb]", m.nb, brute.nb}, std::tuple{"P(b)", m.b, brute.b}})
    EXPECT_NEAR(exact, counted / grids, 1e-9 * std::max(1.0, counted / grids)) << name;
  EXPECT_NEAR(SlotSpinDistribution::hitFrequency(machine), hits / grids, 1e-12);
  // The law of the line win across its range, the cuts of the walk on either side of each threshold.
  for (const int64_t threshold : {0, 1, 5, 20, 27, 60, 100}) {
    double above = 0;
    // The comparison is strict: at threshold 5 a win of exactly 5 is not counted.
    for (const auto& [w, count] : wins) above += w > double(threshold) ? count : 0;
    EXPECT_NEAR(SlotSpinDistribution::bigWinFrequency(machine, threshold), above / grids, 1e-12)
        << "P(W > " << threshold << ")";
  }
  // The counted win covers 13 lines, one unit bet on each, so dividing by 13 gives the return per
  // unit bet.
  EXPECT_NEAR(SlotParSheet::exact(machine).lineReturn, brute.w / grids / 13, 1e-12) << "line return";
}

}  // namespace
}  // namespace slots_test
