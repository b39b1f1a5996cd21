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
constexpr uint8_t kEnded = 0;    // the walk has ended (its pay counted)
constexpr uint8_t kWild = 1;     // alive, wilds only so far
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
            const int scatters =
                symbols_.at(a)->isScatter() + symbols_.at(b)->isScatter() + symbols_.at(c)->isScatter();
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
  // A state is the walks of the 13 lines; it carries the law of (scatters, bonus reels) so far,
  // both below 3 (index 3 s + b): reaching 3 of either is a hit.
  using Lines = std::array<uint8_t, kLines>;
  using Features = std::array<double, 9>;
  struct LinesHash {
    size_t operator()(const Lines& lines) const {
      uint64_t h = 1469598103934665603ull;
      for (uint8_t l : lines) h = (h ^ l) * 1099511628211ull;
      return static_cast<size_t>(h);
    }
  };
  Lines start;
  start.fill(kStart);
  Features none{};
  none[0] = 1;
  std::unordered_map<Lines, Features, LinesHash> current{{start, none}};
  double hit = 0;
  for (int reel = 0; reel < 5; ++reel) {
    std::unordered_map<Lines, Features, LinesHash> next;
    for (const auto& [lines, features] : current) {
      int mask = 0;
      for (int line = 0; line < kLines; ++line)
        if (lines[line] != kEnded) mask |= 1 << Model::row(line, reel);
      for (const Projection& cell : model.projections(reel, mask)) {
        Lines after = lines;
        bool sure = false;
        for (int line = 0; line < kLines; ++line) {
          uint8_t& status = after[line];
          if (status == kEnded) continue;
          sure |= model.step(status, cell.rows[Model::row(line, reel)], reel) > 0;
          if (status == kEnded) continue;
          // An alive walk that must pay, or one that pays at the end.
          sure |= reel == 4 ? model.finish(status) > 0 : model.surePay(status, reel + 1);
        }
        Features shifted{};
        double mass = 0;
        for (int sc = 0; sc < 3; ++sc) {
          for (int bo = 0; bo < 3; ++bo) {
            const double q = features[3 * sc + bo] * cell.p;
            if (q == 0) continue;
            mass += q;
            const int s2 = sc + cell.scatters, b2 = bo + (cell.bonus ? 1 : 0);
            if (s2 >= 3 || b2 >= 3) {
              hit += q;
            } else if (!sure) {
              shifted[3 * s2 + b2] += q;
            }
          }
        }
        if (sure) {
          // Everything the features did not already count.
          double counted = 0;
          for (int sc = 0; sc < 3; ++sc)
            for (int bo = 0; bo < 3; ++bo) {
              const double q = features[3 * sc + bo] * cell.p;
              if (sc + cell.scatters >= 3 || bo + (cell.bonus ? 1 : 0) >= 3) counted += q;
            }
          hit += mass - counted;
          continue;
        }
        if (reel == 4) continue;
        Features& into = next[after];
        for (int i = 0; i < 9; ++i) into[i] += shifted[i];
      }
    }
    current.swap(next);
  }
  return hit;
}
