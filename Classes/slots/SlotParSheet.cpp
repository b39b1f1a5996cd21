/*
 * Works out a machine's return figures along two separate paths, so that one can check the other.
 * exact() multiplies probabilities reel by reel and, on request, hands its half-filled result to
 * joint() for the figures that need the whole distribution of a spin. simulate() draws windows at
 * random and tallies what they pay, and format() prints both results as one table. The bonus rules
 * exist twice, as moments for the exact path and as draws in drawBonus, so a change to one needs
 * the same change in the other.
 */
#include "slots/SlotParSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "slots/ScratchBonusLayer.h"
#include "slots/SlotBonusLayer.h"
#include "slots/SlotLines.h"
#include "slots/SlotSpinDistribution.h"
#include "slots/SpinBonusLayer.h"

namespace {

constexpr int kLines = SlotPaylines::kLines;
// A big win pays more than 5 total bets: more than 65 line bets at 13 lines.
constexpr int64_t kBigWinLineBets = 5 * kLines;

// Works in double, so the product cannot overflow an int; n = 0, 1 or 2 gives 0 because one factor
// vanishes.
double choose3(double n) {
  return n * (n - 1) * (n - 2) / 6;
}

// P(k of the 3 cells of a reel of n copies show one of c copies), k = 0..3.
std::array<double, 4> hypergeometric(int n, int c) {
  // With fewer than 3 copies there is no window to draw and the four entries stay 0. Otherwise n =
  // 30, c = 2 gives p[0] = 3276 / 4060, about 0.807.
  std::array<double, 4> p{};
  const double all = choose3(n);
  for (int k = 0; k <= 3; ++k) {
    const double pick = k == 0 ? 1 : k == 1 ? c : k == 2 ? c * (c - 1) / 2.0 : c * (c - 1) * (c - 2) / 6.0;
    const double rest = 3 - k == 0 ? 1 : 3 - k == 1 ? n - c : 3 - k == 2 ? (n - c) * (n - c - 1) / 2.0 : choose3(n - c);
    p[k] = all > 0 ? pick * rest / all : 0;
  }
  return p;
}

// The role is passed as a member predicate, so one loop counts wilds, scatters and bonus symbols
// alike.
int copies(const SlotMachine& machine, int reel, bool (SymbolMeta::*role)() const) {
  int n = 0;
  for (const SymbolMeta* s : machine.getSymbols())
    if ((s->*role)()) n += s->count(reel);
  return n;
}

// The wheel: each spin moves the wheel by k sectors, k = round(u / 30) for u uniform in 0..360.
// E[prize^power].
double wheelMoment(const std::string& settings, int power) {
  int jackpot = 0;
  const auto sectors = SpinBonusLayer::sectorsFor(settings, jackpot);
  std::array<double, 12> step{};
  // Both ends of the range are included, hence 361 equally likely values. Those near 360 make a
  // full turn and fold back onto step 0 through the modulo.
  for (int u = 0; u <= 360; ++u) {
    const int turned = u + SpinBonusLayer::snapCorrection(u);
    step[(turned / 30) % 12] += 1.0 / 361;
  }
  // value[pos][hits]: expected prize from wheel position pos with `hits` jackpots lit.
  double value[12][3] = {};
  // Respins and jackpots lead back to other states, so the values are defined in a circle and are
  // approached by repetition. After i passes the table holds the prizes of rounds that end within
  // i spins.
  for (int iteration = 0; iteration < 2000; ++iteration) {
    double next[12][3] = {};
    for (int pos = 0; pos < 12; ++pos) {
      for (int hits = 0; hits < 3; ++hits) {
        double v = 0;
        for (int k = 0; k < 12; ++k) {
          const int at = (pos + k) % 12;
          // The sector that counts lies three places on from the wheel's position: from pos = 10,
          // k = 4 gives at = 2 and sector 5.
          const int sector = (at + 3) % 12;
          const int s = sectors[sector];
          if (s == SpinBonusLayer::kRespin) {
            v += step[k] * value[at][hits];
          } else if (s == SpinBonusLayer::kJackpot) {
            // The third jackpot pays and ends the round, so hits + 1 stays within the three
            // columns.
            v += step[k] * (hits == 2 ? std::pow(double(jackpot), power) : value[at][hits + 1]);
          } else {
            v += step[k] * std::pow(double(s), power);
          }
        }
        next[pos][hits] = v;
      }
    }
    // 36 is the 12 x 3 table taken as one run. Copying after the full pass means each pass reads
    // values of the previous one alone.
    std::copy(&next[0][0], &next[0][0] + 36, &value[0][0]);
  }
  // A round starts at position 0 with no jackpot lit, as in drawBonus.
  return value[0][0];
}

// Five equally likely prizes; settings that do not give exactly five are replaced by the built-in
// set, whose mean is 21 / 5 = 4.2.
double bagMoment(const std::string& settings, int power) {
  std::vector<int> values = SlotBonusLayer::parseSettings(settings);
  if (values.size() != 5) values = {2, 5, 1, 3, 10};
  double sum = 0;
  for (int v : values) sum += std::pow(double(v), power);
  return sum / 5;
}

// Two of the nine cells scratched, all 72 ordered pairs alike; a pair of equal cells pays one.
double scratchMoment(const std::string& settings, int power) {
  // 72 is 9 x 8. A value on three cells has 3 x 2 ordered pairs and so adds 6 / 72 of its power.
  const std::vector<int> cells = ScratchBonusLayer::cellsFor(settings);
  double ev = 0;
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = 0; j < cells.size(); ++j)
      if (i != j && cells[i] == cells[j]) ev += std::pow(double(cells[i]), power) / 72.0;
  return ev;
}

// The bonus symbol's frame name picks the round. Any other name counts as a prize of 0, the same
// as in drawBonus.
double bonusMoment(const SlotMachine& machine, int power) {
  const std::string kind = machine.bonusSymbolName();
  if (kind == "bonus_bag.png") return bagMoment(machine.getBonusSettings(), power);
  if (kind == "bonus_ticket.png") return scratchMoment(machine.getBonusSettings(), power);
  if (kind == "bonus_wheel.png") return wheelMoment(machine.getBonusSettings(), power);
  return 0;
}

// One bonus round's prize drawn as the round draws it.
double drawBonus(const std::string& kind, const std::string& settings, std::mt19937& rng) {
  if (kind == "bonus_bag.png") {
    std::vector<int> values = SlotBonusLayer::parseSettings(settings);
    if (values.size() != 5) values = {2, 5, 1, 3, 10};
    return values[std::uniform_int_distribution<int>(0, 4)(rng)];
  }
  if (kind == "bonus_ticket.png") {
    const std::vector<int> cells = ScratchBonusLayer::cellsFor(settings);
    const int a = std::uniform_int_distribution<int>(0, 8)(rng);
    // Draws among the eight other cells and steps over the first: with a = 3, a drawn 3 becomes 4,
    // so every other cell is equally likely.
    int b = std::uniform_int_distribution<int>(0, 7)(rng);
    if (b >= a) ++b;
    return cells[a] == cells[b] ? cells[a] : 0;
  }
  if (kind == "bonus_wheel.png") {
    int jackpot = 0;
    const auto sectors = SpinBonusLayer::sectorsFor(settings, jackpot);
    int rotation = 0, hits = 0;
    for (;;) {
      const int u = std::uniform_int_distribution<int>(0, 360)(rng);
      // 2160 is six full turns of 360, which is why wheelMoment can leave it out.
      rotation += 2160 + u;
      rotation += SpinBonusLayer::snapCorrection(rotation);
      const int s = sectors[SpinBonusLayer::sectorAt(rotation)];
      // A respin keeps both the wheel's position and the jackpots already lit.
      if (s == SpinBonusLayer::kRespin) continue;
      if (s == SpinBonusLayer::kJackpot) {
        if (++hits == 3) return jackpot;
        continue;
      }
      return s;
    }
  }
  return 0;
}

}  // namespace

// Kept apart from exact(), which leaves this field NaN; the caller has to store the result there.
double SlotParSheet::bigWinFrequency(const SlotMachine& machine) {
  return SlotSpinDistribution::bigWinFrequency(machine, kBigWinLineBets);
}

double SlotParSheet::bonusMultiplier(const SlotMachine& machine) {
  return bonusMoment(machine, 1);
}

// The order matters: the free-spin return builds on the line and bonus returns, and joint() comes
// last.
SlotParSheet::Exact SlotParSheet::exact(const SlotMachine& machine, bool distribution) {
  Exact e;
  std::array<int, 5> n{};
  std::array<double, 5> wild{};
  for (int r = 0; r < 5; ++r) {
    n[r] = machine.reelLength(r);
    wild[r] = n[r] ? double(copies(machine, r, &SymbolMeta::isWild)) / n[r] : 0;
  }
  // Every line's five cells lie on five reels, so one line's expected pay (in line bets) is the
  // 13-line spin's expected pay in total bets.
  for (const SymbolMeta* s : machine.getSymbols()) {
    // Wilds, scatters and bonus symbols have no run of their own here, so a run of wilds alone
    // adds nothing.
    if (!s->isOrdinary()) continue;
    std::array<double, 5> p{};
    for (int r = 0; r < 5; ++r) p[r] = n[r] ? double(s->count(r)) / n[r] : 0;
    // The chance that the first k cells are all this symbol or wild, and that they are all wild;
    // the difference has at least one real symbol. With 0.2 and 0.1 per reel, k = 3 gives 0.027 -
    // 0.001 = 0.026.
    double withSymbol = 1, onlyWild = 1;
    for (int k = 1; k <= 5; ++k) {
      withSymbol *= wild[k - 1] + p[k - 1];
      onlyWild *= wild[k - 1];
      const double runAtLeast = withSymbol - onlyWild;
      // A run of exactly k also needs the next cell to be neither; the example becomes 0.026 x 0.7
      // = 0.0182. At k = 5 there is no next reel to read.
      const double exactly = k < 5 ? runAtLeast * (1 - wild[k] - p[k]) : runAtLeast;
      if (k >= s->getMinimumCountToWin()) e.lineReturn += exactly * s->getWinning(k);
    }
  }
  // Entry i is the chance of i scatters on the reels so far. Each reel can add up to 3, so the
  // list grows from 1 entry to 16.
  std::vector<double> scatters{1};
  double noBonus[6] = {1, 0, 0, 0, 0, 0};  // P(j reels with a bonus so far)
  for (int r = 0; r < 5; ++r) {
    const auto h = hypergeometric(n[r], copies(machine, r, &SymbolMeta::isScatter));
    std::vector<double> next(scatters.size() + 3, 0);
    for (size_t i = 0; i < scatters.size(); ++i)
      for (int k = 0; k <= 3; ++k) next[i + k] += scatters[i] * h[k];
    scatters = next;
    // A reel counts once however many bonus symbols it shows, hence one minus the chance of none.
    const double pBonus = 1 - hypergeometric(n[r], copies(machine, r, &SymbolMeta::isBonus))[0];
    // Runs downwards so that entry j - 1 still holds its value from before this reel.
    for (int j = 5; j >= 0; --j) noBonus[j] = noBonus[j] * (1 - pBonus) + (j ? noBonus[j - 1] * pBonus : 0);
  }
  for (size_t k = 3; k < scatters.size(); ++k) {
    e.freeSpinTrigger += scatters[k];
    // 3, 4 and 5 or more scatters pick entries 0, 1 and 2: seven scatters give min(7, 5) - 3 = 2.
    e.freeSpinsPerSpin += scatters[k] * machine.getFreeSpins()[std::min<size_t>(k, 5) - 3];
  }
  e.bonusTrigger = noBonus[3] + noBonus[4] + noBonus[5];
  e.bonusMultiplier = machine.bonusSymbolName().empty() ? 0 : bonusMultiplier(machine);
  e.bonusReturn = e.bonusTrigger * e.bonusMultiplier;
  // A free spin returns what a paid one does and wins free spins itself: a geometric series.
  const double perSpin = e.lineReturn + e.bonusReturn;
  const double m = e.freeSpinsPerSpin;
  // With perSpin = 0.9 and m = 0.2 the free spins return 0.9 x 0.2 / 0.8 = 0.225. From m = 1 on
  // the series has no finite sum.
  e.freeSpinReturn = m < 1 ? perSpin * m / (1 - m) : INFINITY;
  e.total = perSpin + e.freeSpinReturn;
  // joint() divides by one minus the expected free spins, so it needs m below 1; when skipped, its
  // figures keep their defaults.
  if (distribution && m < 1) joint(machine, e);
  return e;
}

void SlotParSheet::joint(const SlotMachine& machine, Exact& e) {
  // A paid spin returns Y = V + (the returns of the N free spins it wins), each distributed as Y,
  // with V = W / 13 + b x the bonus prize. So E[Y] = E[V] / (1 - E[N]) and
  // E[Y^2] (1 - E[N]) = E[V^2] + 2 E[VN] E[Y] + (E[N^2] - E[N]) E[Y]^2.
  const SlotSpinDistribution::Moments m = SlotSpinDistribution::moments(machine);
  const double prize = bonusMoment(machine, 1), prizeSquare = bonusMoment(machine, 2);
  const double lines = kLines;
  const double v = m.w / lines + m.b * prize;
  // The square of V written out. b is 0 or 1 and so equals its own square, and the prize is drawn
  // independently of the window, so its moments factor out.
  const double v2 = m.w2 / (lines * lines) + 2 * m.wb * prize / lines + m.b * prizeSquare;
  const double vn = m.wn / lines + m.nb * prize;
  const double mean = v / (1 - m.n);
  // n2 - n is E[N(N - 1)], the ordered pairs of different free spins, whose returns are
  // independent of each other.
  const double square = (v2 + 2 * vn * mean + (m.n2 - m.n) * mean * mean) / (1 - m.n);
  // Rounding can push a variance near zero below it, which would make the root NaN.
  e.volatility = std::sqrt(std::max(0.0, square - mean * mean));
  e.jointTotal = mean;
  e.hitFrequency = SlotSpinDistribution::hitFrequency(machine);
}

SlotParSheet::Simulated SlotParSheet::simulate(const SlotMachine& machine, uint64_t spins, uint32_t seed) {
  Simulated sim;
  std::mt19937 rng(seed);
  // One pointer per copy, so a uniform pick from a strip weighs symbols by their count. The
  // machine must outlive these pointers.
  std::array<std::vector<const SymbolMeta*>, 5> strips;
  for (const SymbolMeta* s : machine.getSymbols())
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < s->count(r); ++c) strips[r].push_back(s);
  // A window takes three different copies; a shorter reel ends the run with spins left at 0.
  for (const auto& strip : strips)
    if (strip.size() < 3) return sim;
  // Free spins that win more than one free spin on average never end.
  if (exact(machine, false).freeSpinsPerSpin >= 1) return sim;
  const std::string kind = machine.bonusSymbolName();
  const std::string& settings = machine.getBonusSettings();

  SlotGrid grid{};
  auto draw = [&] {
    for (int r = 0; r < 5; ++r) {
      auto& strip = strips[r];
      const size_t size = strip.size();
      for (size_t i = 0; i < 3; ++i) {
        // The first three steps of a Fisher-Yates shuffle: position i takes one of the copies from
        // i on, so no copy shows twice. The strip may stay shuffled, as the draw is uniform from
        // any starting order.
        std::swap(strip[i], strip[i + std::uniform_int_distribution<size_t>(0, size - 1 - i)(rng)]);
        grid[r][i] = strip[i];
      }
    }
  };
  double sum = 0, sumSquares = 0, lines = 0, bonus = 0, free = 0;
  uint64_t hits = 0, bigWins = 0, evaluated = 0, fsTriggers = 0, bonusTriggers = 0;
  engine::AutoreleasePool pool;
  for (uint64_t spin = 0; spin < spins; ++spin) {
    double spinReturn = 0;
    int pendingFree = 0;
    bool paid = true, hit = false;
    // The first pass is the paid spin, the later ones its free spins, which can add more to the
    // count.
    while (paid || pendingFree > 0) {
      if (!paid) --pendingFree;
      draw();
      SlotResults* results = SlotLines::computeResults(grid, kLines, machine.getFreeSpins());
      ++evaluated;
      // A line bet of 1 gives the win in line bets; 39 of them are 39 / 13 = 3 total bets.
      const double lineWin = double(results->win(1)) / kLines;
      const double bonusWin = results->getBonus() ? drawBonus(kind, settings, rng) : 0;
      (paid ? lines : free) += lineWin;
      (paid ? bonus : free) += bonusWin;
      spinReturn += lineWin + bonusWin;
      bigWins += results->win(1) > uint64_t(kBigWinLineBets);
      if (paid) {
        hit = lineWin > 0 || results->getBonus() || results->getFreeSpins() > 0;
        fsTriggers += results->getFreeSpins() > 0;
        bonusTriggers += results->getBonus();
      }
      pendingFree += results->getFreeSpins();
      paid = false;
      // Comes after the last use of results, since clearing the pool may free it; doing so
      // regularly bounds what a long run piles up.
      if (evaluated % 4096 == 0) pool.clear();
    }
    hits += hit;
    sum += spinReturn;
    sumSquares += spinReturn * spinReturn;
  }
  pool.clear();
  const double count = double(spins);
  sim.spins = spins;
  sim.total = sum / count;
  sim.lineReturn = lines / count;
  sim.bonusReturn = bonus / count;
  sim.freeSpinReturn = free / count;
  sim.volatility = std::sqrt(std::max(0.0, sumSquares / count - sim.total * sim.total));
  // 1.96 standard errors: a volatility of 10 over 1,000,000 spins gives 0.0196, or 1.96 % of the
  // bet.
  sim.confidence95 = 1.96 * sim.volatility / std::sqrt(count);
  sim.hitFrequency = double(hits) / count;
  // Divided by all evaluated spins, because big wins are counted on free spins too; the trigger
  // and hit rates count paid spins and divide by those.
  sim.bigWinFrequency = double(bigWins) / double(evaluated);
  sim.freeSpinTrigger = double(fsTriggers) / count;
  sim.bonusTrigger = double(bonusTriggers) / count;
  return sim;
}

// A null simulation drops the third column, and the zeros passed in its place are not printed.
std::string SlotParSheet::format(const std::string& name, const SlotMachine& machine, const Exact& e,
                                 const Simulated* s) {
  std::string out;
  char line[256];
  // A figure, or nothing where there is none (NaN).
  auto figure = [](double value, bool percent) {
    if (std::isnan(value)) return std::string();
    char text[64];
    std::snprintf(text, sizeof text, percent ? "%.4f %%" : "%.4f", percent ? value * 100 : value);
    return std::string(text);
  };
  auto add = [&](const char* label, double exact, double simulated, bool percent) {
    out += "| " + std::string(label) + " | " + figure(exact, percent) + " |";
    if (s) out += " " + figure(simulated, percent) + " |";
    out += "\n";
  };
  std::snprintf(line, sizeof line, "### %s (\"%s\", bonus round %s, settings \"%s\")\n\n", name.c_str(),
                machine.getTitle().c_str(), machine.bonusSymbolName().c_str(), machine.getBonusSettings().c_str());
  out += line;
  if (s) {
    std::snprintf(line, sizeof line,
                  "| figure (13 lines, per paid spin) | exact | simulated (%llu spins) |\n|---|---|---|\n",
                  static_cast<unsigned long long>(s->spins));
  } else {
    std::snprintf(line, sizeof line, "| figure (13 lines, per paid spin) | exact |\n|---|---|\n");
  }
  out += line;
  add("return to player", e.total, s ? s->total : 0, true);
  add("  line wins", e.lineReturn, s ? s->lineReturn : 0, true);
  add("  free spins", e.freeSpinReturn, s ? s->freeSpinReturn : 0, true);
  add("  bonus round", e.bonusReturn, s ? s->bonusReturn : 0, true);
  add("free-spin trigger rate", e.freeSpinTrigger, s ? s->freeSpinTrigger : 0, true);
  add("bonus trigger rate", e.bonusTrigger, s ? s->bonusTrigger : 0, true);
  add("hit frequency", e.hitFrequency, s ? s->hitFrequency : 0, true);
  add("big-win frequency (a spin's line win > 5 x bet)", e.bigWinFrequency, s ? s->bigWinFrequency : 0, true);
  add("volatility (sd of a paid spin's return, bets)", e.volatility, s ? s->volatility : 0, false);
  // Not measured by the simulation: NaN leaves the cell blank but keeps the row's column.
  add("free spins won per spin", e.freeSpinsPerSpin, NAN, false);
  add("bonus round's expected prize (bets)", e.bonusMultiplier, NAN, false);
  if (s) {
    std::snprintf(line, sizeof line, "| 95 %% interval of the simulated return | | ± %.4f %% |\n",
                  s->confidence95 * 100);
    out += line;
  }
  std::snprintf(line, sizeof line, "\nreturn: %.4f %%\n", e.total * 100);
  out += line;
  return out;
}
