#include "slots/SlotSpinDistribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
      for (int mask = 0; mask < 8; ++mask) {
        std::map<std::array<int, 3>, double> rowsOnly;
        for (const auto& [k, p] : merged[mask]) {
          const std::array<int, 3> rows{std::get<0>(k), std::get<1>(k), std::get<2>(k)};
          projections_[reel][mask].push_back({rows, std::get<3>(k), std::get<4>(k), p});
          rowsOnly[rows] += p;
        }
        for (const auto& [rows, p] : rowsOnly) plain_[reel][mask].push_back({rows, 0, false, p});
      }
    }
    // The most a walk can still pay: maxPay_[status][run] over the runs it can end with.
    maxPay_.assign(2 + count, {});
    for (int status = 2; status < 2 + count; ++status)
      for (int run = 5; run >= 0; --run)
        maxPay_[status][run] = std::max(run < 5 ? maxPay_[status][run + 1] : 0, run ? pay(uint8_t(status), run) : 0);
    // A walk of `run` reels that has reached its paying count ends with a run of `run` or more.
    minPay_.assign(2 + count, {});
    for (int status = 2; status < 2 + count; ++status)
      for (int run = 5; run >= 1; --run)
        if (run >= symbols_.at(status - 2)->getMinimumCountToWin())
          minPay_[status][run] = std::min(run < 5 ? minPay_[status][run + 1] : INT64_MAX, pay(uint8_t(status), run));
    for (int status = 2; status < 2 + count; ++status)
      if (symbols_.at(status - 2)->isOrdinary())
        for (int run = 0; run <= 5; ++run) maxPay_[kWild][run] = std::max(maxPay_[kWild][run], maxPay_[status][run]);
    for (const SymbolMeta* s : symbols_)
      for (int n = 1; n <= 5; ++n) nonNegative_ = nonNegative_ && s->getWinning(n) >= 0;
  }

  bool valid() const { return valid_; }
  const std::vector<Projection>& projections(int reel, int mask) const { return projections_[reel][mask]; }
  // The same merged over the scatter count and bonus flag.
  const std::vector<Projection>& plainProjections(int reel, int mask) const { return plain_[reel][mask]; }
  // The most a walk alive after `run` reels can still pay (0 when it is sure to pay nothing), and
  // the least it is sure to pay.
  int64_t maxPay(uint8_t status, int run) const { return status == kEnded ? 0 : maxPay_[status][run]; }
  int64_t minPay(uint8_t status, int run) const { return status < 2 ? 0 : minPay_[status][run]; }
  bool nonNegative() const { return nonNegative_; }
  int symbolCount() const { return static_cast<int>(symbols_.size()); }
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
  std::array<std::array<std::vector<Projection>, 8>, 5> projections_, plain_;
  std::vector<std::array<int64_t, 6>> maxPay_, minPay_;
  bool valid_ = true, nonNegative_ = true;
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


namespace {

// The walks of the 13 lines (one status each) and, in the big-win walk, the line win so far in
// byte kLines; the rest is zero.
using Walks = std::array<uint8_t, 16>;

struct WalksHash {
  size_t operator()(const Walks& walks) const {
    uint64_t low, high;
    std::memcpy(&low, walks.data(), 8);
    std::memcpy(&high, walks.data() + 8, 8);
    const uint64_t h = (low ^ (high * 0x9e3779b97f4a7c15ull)) * 0xbf58476d1ce4e5b9ull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

template <class Value>
using WalkMap = std::unordered_map<Walks, Value, WalksHash>;

// What one symbol in one row of a reel does to the alive walks through that row: their statuses
// afterwards, what the walks that end there pay (at the last reel all of them end), and whether
// one of them has paid or is sure to pay.
struct RowEffect {
  Walks after;
  int64_t pay;
  bool sure;
  int64_t least, most;  // the pay with the least and the most the row's walks can still pay
};

// Steps a state's walks onto reel `reel` cell by cell rather than window by window: every row's
// walks meet one symbol, so the 3 x symbols effects are worked out once per state and each of the
// reel's windows only combines three of them.
class ReelStep {
 public:
  explicit ReelStep(const Model& model) : model_(model) {
    for (auto& row : effects_) row.resize(model.symbolCount());
  }

  // The rows the alive walks take on `reel`.
  static int mask(const Walks& walks, int reel) {
    int mask = 0;
    for (int line = 0; line < kLines; ++line)
      if (walks[line] != kEnded) mask |= 1 << Model::row(line, reel);
    return mask;
  }

  void prepare(const Walks& walks, int reel, int mask) {
    for (int row = 0; row < 3; ++row) {
      if (!(mask & 1 << row)) continue;
      for (int symbol = 0; symbol < model_.symbolCount(); ++symbol) {
        RowEffect& effect = effects_[row][symbol];
        effect = {walks, 0, false, 0, 0};
        for (int line = 0; line < kLines; ++line) {
          uint8_t& status = effect.after[line];
          if (status == kEnded || Model::row(line, reel) != row) continue;
          effect.pay += model_.step(status, symbol, reel);
          if (status == kEnded) continue;
          if (reel == 4) {
            effect.pay += model_.finish(status);
            status = kEnded;
          } else if (model_.surePay(status, reel + 1)) {
            effect.sure = true;
          } else if (model_.maxPay(status, reel + 1) == 0) {
            status = kEnded;  // it can pay nothing any more
          }
        }
        effect.sure |= effect.pay > 0;
        effect.least = effect.most = effect.pay;
        for (int line = 0; line < kLines; ++line) {
          if (Model::row(line, reel) != row) continue;
          effect.least += model_.minPay(effect.after[line], reel + 1);
          effect.most += model_.maxPay(effect.after[line], reel + 1);
        }
      }
    }
  }

  const RowEffect* effect(int row, int symbol) const { return symbol < 0 ? nullptr : &effects_[row][symbol]; }

  // The walks after a window: each alive walk as its row's effect left it.
  Walks combine(const Walks& walks, const Projection& window, int reel) const {
    Walks after = walks;
    for (int line = 0; line < kLines; ++line) {
      if (after[line] == kEnded) continue;
      const int row = Model::row(line, reel);
      after[line] = effects_[row][window.rows[row]].after[line];
    }
    return after;
  }

 private:
  const Model& model_;
  std::array<std::vector<RowEffect>, 3> effects_;
};

Walks startWalks() {
  Walks walks{};
  std::fill(walks.begin(), walks.begin() + kLines, kStart);
  return walks;
}

}  // namespace

double SlotSpinDistribution::hitFrequency(const SlotMachine& machine) {
  const Model model(machine);
  if (!model.valid()) return 0;
  // The spins that win nothing, reel by reel: a state is the alive walks, carrying the law of
  // (scatters, bonus reels) so far, both below 3 (index 3 s + b). A window that makes a walk pay
  // (or sure to), or brings either count to 3, is a hit and leaves the walk.
  using Features = std::array<double, 9>;
  Features none{};
  none[0] = 1;
  WalkMap<Features> current{{startWalks(), none}};
  ReelStep step(model);
  double nothing = 0;
  for (int reel = 0; reel < 5; ++reel) {
    WalkMap<Features> next;
    next.reserve(current.size() * 2);
    for (const auto& [walks, features] : current) {
      const int mask = ReelStep::mask(walks, reel);
      step.prepare(walks, reel, mask);
      for (const Projection& window : model.projections(reel, mask)) {
        bool sure = false;
        for (int row = 0; row < 3 && !sure; ++row)
          if (const RowEffect* e = step.effect(row, window.rows[row])) sure = e->sure;
        if (sure) continue;
        Features shifted{};
        double mass = 0;
        for (int sc = 0; sc + window.scatters < 3; ++sc)
          for (int bo = 0; bo + window.bonus < 3; ++bo) {
            const double q = features[3 * sc + bo] * window.p;
            shifted[3 * (sc + window.scatters) + bo + window.bonus] = q;
            mass += q;
          }
        if (mass == 0) continue;
        if (reel == 4) {
          nothing += mass;
          continue;
        }
        Features& into = next[step.combine(walks, window, reel)];
        for (int i = 0; i < 9; ++i) into[i] += shifted[i];
      }
    }
    current.swap(next);
  }
  return 1 - nothing;
}

double SlotSpinDistribution::bigWinFrequency(const SlotMachine& machine, int64_t threshold) {
  const Model model(machine);
  if (!model.valid()) return 0;
  // The cuts below need pays that never lower the win.
  if (!model.nonNegative() || threshold < 0 || threshold > 254) return NAN;
  // A state is the alive walks with the win so far (at most `threshold`): a walk keeps its status
  // only until its run is decided, then its pay joins the win. A state whose win has passed the
  // threshold is a big win; one that cannot pass it with everything its alive walks may still pay
  // is not, and both leave the walk.
  WalkMap<double> current{{startWalks(), 1.0}};
  ReelStep step(model);
  double big = 0;
  for (int reel = 0; reel < 5; ++reel) {
    WalkMap<double> next;
    next.reserve(current.size() * 2);
    for (const auto& [walks, p] : current) {
      const int mask = ReelStep::mask(walks, reel);
      step.prepare(walks, reel, mask);
      for (const Projection& window : model.plainProjections(reel, mask)) {
        int64_t win = walks[kLines], least = win, most = win;
        for (int row = 0; row < 3; ++row)
          if (const RowEffect* e = step.effect(row, window.rows[row])) {
            win += e->pay;
            least += e->least;
            most += e->most;
          }
        if (least > threshold) {
          big += p * window.p;
          continue;
        }
        if (most <= threshold) continue;
        Walks after = step.combine(walks, window, reel);
        after[kLines] = static_cast<uint8_t>(win);
        next[after] += p * window.p;
      }
    }
    current.swap(next);
  }
  return big;
}
