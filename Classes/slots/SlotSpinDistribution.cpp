#include "slots/SlotSpinDistribution.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "slots/SlotPaylines.h"

namespace {

constexpr int kLines = SlotPaylines::kLines;
constexpr uint8_t kEnded = 0;  // the walk has ended (its pay counted)
constexpr uint8_t kWild = 1;   // alive, wilds only so far
constexpr uint8_t kStart = 255;  // before reel 0
// Alive with paying symbol i: 2 + i.

// One reel's ordered triples of distinct copies projected on the rows of a mask (bit k = row k):
// the symbols in those rows (-1 outside), the scatter count and the bonus flag of all three.
struct Projection {
  std::array<int, 3> rows;
  int scatters;
  bool bonus;
  double p;
};

class Model {
 public:
  explicit Model(const SlotMachine& machine) : symbols_(machine.getSymbols()), freeSpins_(machine.getFreeSpins()) {
    const int count = static_cast<int>(symbols_.size());
    for (int reel = 0; reel < 5; ++reel) {
      const double n = machine.reelLength(reel);
      if (n < 3) {
        valid_ = false;
        return;
      }
      std::array<std::map<std::tuple<int, int, int, int, bool>, double>, 8> merged;
      for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
          for (int c = 0; c < count; ++c) {
            const double ca = symbols_.at(a)->count(reel);
            const double cb = symbols_.at(b)->count(reel) - (b == a);
            const double cc = symbols_.at(c)->count(reel) - (c == a) - (c == b);
            if (ca <= 0 || cb <= 0 || cc <= 0) continue;
            const double p = ca * cb * cc / (n * (n - 1) * (n - 2));
            const int scatters = symbols_.at(a)->isScatter() + symbols_.at(b)->isScatter() + symbols_.at(c)->isScatter();
            const bool bonus = symbols_.at(a)->isBonus() || symbols_.at(b)->isBonus() || symbols_.at(c)->isBonus();
            for (int mask = 0; mask < 8; ++mask)
              merged[mask][{mask & 1 ? a : -1, mask & 2 ? b : -1, mask & 4 ? c : -1, scatters, bonus}] += p;
          }
      for (int mask = 0; mask < 8; ++mask)
        for (const auto& [k, p] : merged[mask])
          projections_[reel][mask].push_back(
              {{std::get<0>(k), std::get<1>(k), std::get<2>(k)}, std::get<3>(k), std::get<4>(k), p});
    }
  }

  bool valid() const { return valid_; }
  const std::vector<Projection>& projections(int reel, int mask) const { return projections_[reel][mask]; }
  int freeSpins(int scatters) const { return scatters >= 3 ? freeSpins_[std::min(scatters, 5) - 3] : 0; }
  static int row(int line, int reel) { return SlotPaylines::kRowsOfLine[line][reel]; }

  // The pay of a walk that ends after `run` reels.
  int64_t pay(uint8_t status, int run) const {
    if (status < 2) return 0;
    const SymbolMeta* s = symbols_.at(status - 2);
    return run >= s->getMinimumCountToWin() ? s->getWinning(run) : 0;
  }
  // One step of a walk onto the cell showing symbol `cell` on reel `reel`; returns the pay of a
  // walk that ends here.
  int64_t step(uint8_t& status, int cell, int reel) const {
    if (status == kStart) status = kWild;
    if (status == kEnded) return 0;
    const SymbolMeta* s = symbols_.at(cell);
    if (s->isScatter() || s->isBonus()) {
      const int64_t paid = pay(status, reel);
      status = kEnded;
      return paid;
    }
    if (s->isWild()) return 0;
    if (status == kWild) {
      status = static_cast<uint8_t>(2 + cell);
      return 0;
    }
    if (status == 2 + cell) return 0;
    const int64_t paid = pay(status, reel);
    status = kEnded;
    return paid;
  }
  // The pay of a walk still alive after reel 4.
  int64_t finish(uint8_t status) const { return status == kEnded ? 0 : pay(status, 5); }
  // Whether a walk alive after `run` reels is sure to pay more than 0, however it goes on.
  bool surePay(uint8_t status, int run) const {
    if (status < 2) return false;
    const SymbolMeta* s = symbols_.at(status - 2);
    if (run < s->getMinimumCountToWin()) return false;
    for (int n = run; n <= 5; ++n)
      if (s->getWinning(n) <= 0) return false;
    return true;
  }
 private:
  const engine::Vector<SymbolMeta*>& symbols_;
  std::array<int, 3> freeSpins_;
  std::array<std::array<std::vector<Projection>, 8>, 5> projections_;
  bool valid_ = true;
};

uint64_t pack(uint8_t a, uint8_t b, int64_t c, int64_t d) {
  return uint64_t(a) | uint64_t(b) << 8 | (uint64_t(c) & 0xffffff) << 16 | (uint64_t(d) & 0xffffff) << 40;
}

// E[L_i L_j] for lines i and j (i may equal j).
double pairProduct(const Model& model, int i, int j) {
  std::unordered_map<uint64_t, double> current{{pack(kStart, kStart, 0, 0), 1.0}};
  for (int reel = 0; reel < 5; ++reel) {
    std::unordered_map<uint64_t, double> next;
    const int ri = Model::row(i, reel), rj = Model::row(j, reel);
    const auto& cells = model.projections(reel, (1 << ri) | (1 << rj));
    for (const auto& [key, p] : current) {
      const uint8_t si = key & 0xff, sj = (key >> 8) & 0xff;
      const int64_t pi = (key >> 16) & 0xffffff, pj = (key >> 40) & 0xffffff;
      if (si == kEnded && sj == kEnded) {
        next[key] += p;
        continue;
      }
      for (const Projection& cell : cells) {
        uint8_t a = si, b = sj;
        const int64_t ai = pi + model.step(a, cell.rows[ri], reel);
        const int64_t bj = pj + model.step(b, cell.rows[rj], reel);
        next[pack(a, b, ai, bj)] += p * cell.p;
      }
    }
    current.swap(next);
  }
  double product = 0;
  for (const auto& [key, p] : current) {
    const int64_t pi = ((key >> 16) & 0xffffff) + model.finish(key & 0xff);
    const int64_t pj = ((key >> 40) & 0xffffff) + model.finish((key >> 8) & 0xff);
    product += p * double(pi) * double(pj);
  }
  return product;
}

// Line i's pay with the spin's scatters (capped at 5) and bonus reels (capped at 3).
void lineWithFeatures(const Model& model, int line, SlotSpinDistribution::Moments& m) {
  // key: status, pay, scatters, bonus reels
  std::map<std::tuple<uint8_t, int64_t, int, int>, double> current{{{kStart, 0, 0, 0}, 1.0}};
  for (int reel = 0; reel < 5; ++reel) {
    std::map<std::tuple<uint8_t, int64_t, int, int>, double> next;
    const int r = Model::row(line, reel);
    for (const auto& [key, p] : current) {
      const auto& [status, paid, scatters, bonusReels] = key;
      for (const Projection& cell : model.projections(reel, 1 << r)) {
        uint8_t s = status;
        const int64_t total = paid + model.step(s, cell.rows[r], reel);
        next[{s, total, std::min(5, scatters + cell.scatters), std::min(3, bonusReels + (cell.bonus ? 1 : 0))}] +=
            p * cell.p;
      }
    }
    current.swap(next);
  }
  for (const auto& [key, p] : current) {
    const auto& [status, paid, scatters, bonusReels] = key;
    const double pay = double(paid + model.finish(status));
    m.w += p * pay;
    m.wn += p * pay * model.freeSpins(scatters);
    m.wb += p * pay * (bonusReels >= 3);
  }
}

void features(const Model& model, SlotSpinDistribution::Moments& m) {
  std::map<std::pair<int, int>, double> current{{{0, 0}, 1.0}};
  for (int reel = 0; reel < 5; ++reel) {
    std::map<std::pair<int, int>, double> next;
    for (const auto& [key, p] : current)
      for (const Projection& cell : model.projections(reel, 0))
        next[{std::min(5, key.first + cell.scatters), std::min(3, key.second + (cell.bonus ? 1 : 0))}] += p * cell.p;
    current.swap(next);
  }
  for (const auto& [key, p] : current) {
    const double n = model.freeSpins(key.first), b = key.second >= 3;
    m.n += p * n;
    m.n2 += p * n * n;
    m.nb += p * n * b;
    m.b += p * b;
  }
}

// A forward walk of all 13 lines that drops a state as soon as its fate is settled: `settled`
// says whether the state is decided (and adds its probability where it belongs).
struct Walk {
  std::array<uint8_t, kLines> lines;
  int64_t win;
  uint8_t scatters, bonusReels;
  bool operator==(const Walk& o) const {
    return lines == o.lines && win == o.win && scatters == o.scatters && bonusReels == o.bonusReels;
  }
};
struct WalkHash {
  size_t operator()(const Walk& w) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (uint8_t l : w.lines) mix(l);
    mix(static_cast<uint64_t>(w.win));
    mix(w.scatters);
    mix(uint64_t(w.bonusReels) << 8);
    return static_cast<size_t>(h);
  }
};

using Walks = std::unordered_map<Walk, double, WalkHash>;

// Steps `current` over reels from..to-1; returns the probability settled for (1) and leaves the
// undecided walks in `current`.
template <typename Settle>
double walkReels(const Model& model, bool countFeatures, Walks& current, int from, int to, Settle settle) {
  double decided = 0;
  for (int reel = from; reel < to; ++reel) {
    Walks next;
    for (const auto& [walk, p] : current) {
      int mask = 0;
      for (int line = 0; line < kLines; ++line)
        if (walk.lines[line] != kEnded) mask |= 1 << Model::row(line, reel);
      for (const Projection& cell : model.projections(reel, mask)) {
        Walk w = walk;
        for (int line = 0; line < kLines; ++line) {
          if (w.lines[line] == kEnded) continue;
          w.win += model.step(w.lines[line], cell.rows[Model::row(line, reel)], reel);
        }
        if (countFeatures) {
          w.scatters = static_cast<uint8_t>(std::min(3, w.scatters + cell.scatters));
          w.bonusReels = static_cast<uint8_t>(std::min(3, w.bonusReels + (cell.bonus ? 1 : 0)));
        }
        const double q = p * cell.p;
        switch (settle(w, reel + 1)) {
          case 1: decided += q; break;
          case 0: next[w] += q; break;
          default: break;  // decided against
        }
      }
    }
    current.swap(next);
  }
  return decided;
}

Walk startWalk() {
  Walk start{};
  start.lines.fill(kStart);
  return start;
}

}  // namespace

SlotSpinDistribution::Moments SlotSpinDistribution::moments(const SlotMachine& machine) {
  Moments m;
  const Model model(machine);
  if (!model.valid()) return m;
  for (int i = 0; i < kLines; ++i) {
    lineWithFeatures(model, i, m);
    for (int j = i; j < kLines; ++j) m.w2 += (i == j ? 1 : 2) * pairProduct(model, i, j);
  }
  features(model, m);
  return m;
}

double SlotSpinDistribution::hitFrequency(const SlotMachine& machine) {
  const Model model(machine);
  if (!model.valid()) return 0;
  // 1: a hit; 0: undecided; -1: no hit.
  Walks walks{{startWalk(), 1.0}};
  return walkReels(model, true, walks, 0, 5, [&model](Walk& w, int run) {
    if (w.win > 0 || w.scatters >= 3 || w.bonusReels >= 3) return 1;
    bool alive = false;
    for (uint8_t& status : w.lines) {
      if (status == kEnded) continue;
      if (model.surePay(status, run)) return 1;
      if (run == 5) {
        if (model.finish(status) > 0) return 1;
        status = kEnded;
      }
      alive = true;
    }
    // Without alive walks only the features can still make a hit.
    if (!alive || run == 5) {
      if (run == 5) return -1;
      w.lines.fill(kEnded);
    }
    return 0;
  });
}
