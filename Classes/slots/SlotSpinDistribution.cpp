#include "slots/SlotSpinDistribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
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
      reelLength_[reel] = n;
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
  // The most a walk alive after `run` reels can still pay (0 when it is sure to pay nothing), and
  // the least it is sure to pay.
  int64_t maxPay(uint8_t status, int run) const { return status == kEnded ? 0 : maxPay_[status][run]; }
  int64_t minPay(uint8_t status, int run) const { return status < 2 ? 0 : minPay_[status][run]; }
  bool nonNegative() const { return nonNegative_; }
  int symbolCount() const { return static_cast<int>(symbols_.size()); }
  const SymbolMeta* symbol(int i) const { return symbols_.at(i); }
  double reelLength(int reel) const { return reelLength_[reel]; }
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
  std::vector<std::array<int64_t, 6>> maxPay_, minPay_;
  std::array<double, 5> reelLength_{};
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
    return static_cast<size_t>(mix(low ^ mix(high)));
  }
  // The finaliser of SplitMix64: every input bit reaches the low bits a power-of-two table uses.
  static uint64_t mix(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
};

// The states of a walk: open addressing over a power of two, as the walks insert millions of times.
// A key's last byte is always 0, so 0xff there marks a free slot.
template <class Value>
class WalkMap {
 public:
  WalkMap() { resize(1024); }
  Value& operator[](const Walks& key) {
    if (2 * (size_ + 1) > keys_.size()) resize(2 * keys_.size());
    size_t i = WalksHash()(key) & (keys_.size() - 1);
    while (keys_[i][15] != kFree) {
      if (keys_[i] == key) return values_[i];
      i = (i + 1) & (keys_.size() - 1);
    }
    keys_[i] = key;
    ++size_;
    return values_[i] = Value{};
  }
  template <class Visit>
  void forEach(Visit visit) const {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i][15] != kFree) visit(keys_[i], values_[i]);
  }
  size_t size() const { return size_; }

 private:
  static constexpr uint8_t kFree = 0xff;
  void resize(size_t capacity) {
    std::vector<Walks> keys(capacity);
    std::vector<Value> values(capacity);
    for (Walks& k : keys) k[15] = kFree;
    keys.swap(keys_);
    values.swap(values_);
    size_ = 0;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i][15] != kFree) (*this)[keys[i]] = values[i];
  }
  std::vector<Walks> keys_;
  std::vector<Value> values_;
  size_t size_ = 0;
};

// The pairs of lines that take the same rows on reels `from`..4 (a before b; no two lines share
// reels 2..4).
const std::vector<std::pair<int, int>>& alike(int from) {
  static const std::array<std::vector<std::pair<int, int>>, 6> pairs = [] {
    std::array<std::vector<std::pair<int, int>>, 6> out;
    for (int reel = 3; reel <= 4; ++reel)
      for (int a = 0; a < kLines; ++a)
        for (int b = a + 1; b < kLines; ++b)
          if (std::equal(SlotPaylines::kRowsOfLine[a].begin() + reel, SlotPaylines::kRowsOfLine[a].end(),
                         SlotPaylines::kRowsOfLine[b].begin() + reel))
            out[reel].push_back({a, b});
    return out;
  }();
  return pairs[from];
}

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
      std::array<int, kLines> lines;  // the row's alive walks
      int count = 0;
      for (int line = 0; line < kLines; ++line)
        if (walks[line] != kEnded && Model::row(line, reel) == row) lines[count++] = line;
      const std::span<const int> alive(lines.data(), count);
      for (int symbol = 0; symbol < model_.symbolCount(); ++symbol) {
        RowEffect& effect = effects_[row][symbol];
        effect = {walks, 0, false, 0, 0};
        for (const int line : alive) {
          uint8_t& status = effect.after[line];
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
        for (const int line : alive) {
          effect.least += model_.minPay(effect.after[line], reel + 1);
          effect.most += model_.maxPay(effect.after[line], reel + 1);
        }
      }
    }
  }

  const RowEffect* effect(int row, int symbol) const { return symbol < 0 ? nullptr : &effects_[row][symbol]; }

  // The walks after a window: each alive walk as its row's effect left it. Lines that take the
  // same rows on the reels still to come are alike from here on, so their statuses are sorted:
  // states that differ only in which of them holds which status are one.
  Walks combine(const Walks& walks, const Projection& window, int reel) const {
    Walks after = walks;
    for (int line = 0; line < kLines; ++line) {
      if (after[line] == kEnded) continue;
      const int row = Model::row(line, reel);
      after[line] = effects_[row][window.rows[row]].after[line];
    }
    for (const auto& [a, b] : alike(reel + 1))
      if (after[a] > after[b]) std::swap(after[a], after[b]);
    return after;
  }

  // The reel's windows as this state sees them: the symbols of a row that do the same to its walks
  // (and, with `features`, are alike as scatter and bonus) are one class, a row no walk takes is
  // one class (or three: scatter, bonus, neither), and each class triple is one window, its
  // probability counted over copies by inclusion and exclusion: the ordered distinct triples with
  // a copy of A, B and C in rows 0, 1, 2 number |A||B||C| - |AB||C| - |AC||B| - |BC||A| + 2|ABC|.
  // A window's rows hold a symbol of its class (-1 in a row no walk takes).
  const std::vector<Projection>& windows(int reel, int mask, bool features) {
    const int symbols = model_.symbolCount();
    std::array<int, 3> classes{};
    for (int row = 0; row < 3; ++row) {
      std::vector<int>& of = classOf_[row];
      std::vector<int>& first = representative_[row];
      of.assign(symbols, -1);
      first.clear();
      for (int symbol = 0; symbol < symbols; ++symbol) {
        const SymbolMeta* meta = model_.symbol(symbol);
        if (meta->count(reel) <= 0) continue;
        for (size_t c = 0; c < first.size() && of[symbol] < 0; ++c)
          if (sameClass(row, mask, features, first[c], symbol)) of[symbol] = int(c);
        if (of[symbol] < 0) {
          of[symbol] = int(first.size());
          first.push_back(symbol);
        }
      }
      classes[row] = int(first.size());
    }
    const int k0 = classes[0], k1 = classes[1], k2 = classes[2];
    single_.assign(3 * symbols, 0);  // the copies of each class of rows 0, 1 and 2
    pair01_.assign(k0 * k1, 0);
    pair02_.assign(k0 * k2, 0);
    pair12_.assign(k1 * k2, 0);
    triple_.assign(k0 * k1 * k2, 0);
    for (int symbol = 0; symbol < symbols; ++symbol) {
      const int a = classOf_[0][symbol], b = classOf_[1][symbol], c = classOf_[2][symbol];
      if (a < 0) continue;
      const double n = model_.symbol(symbol)->count(reel);
      single_[a] += n;
      single_[symbols + b] += n;
      single_[2 * symbols + c] += n;
      pair01_[a * k1 + b] += n;
      pair02_[a * k2 + c] += n;
      pair12_[b * k2 + c] += n;
      triple_[(a * k1 + b) * k2 + c] += n;
    }
    const double n = model_.reelLength(reel), all = n * (n - 1) * (n - 2);
    windows_.clear();
    for (int a = 0; a < k0; ++a)
      for (int b = 0; b < k1; ++b)
        for (int c = 0; c < k2; ++c) {
          const double A = single_[a], B = single_[symbols + b], C = single_[2 * symbols + c];
          const double count = A * B * C - pair01_[a * k1 + b] * C - pair02_[a * k2 + c] * B - pair12_[b * k2 + c] * A +
                               2 * triple_[(a * k1 + b) * k2 + c];
          if (count <= 0) continue;
          Projection window{};
          int scatters = 0;
          bool bonus = false;
          for (int row = 0; row < 3; ++row) {
            const int symbol = representative_[row][row == 0 ? a : row == 1 ? b : c];
            window.rows[row] = mask & 1 << row ? symbol : -1;
            scatters += model_.symbol(symbol)->isScatter();
            bonus |= model_.symbol(symbol)->isBonus();
          }
          window.scatters = features ? scatters : 0;
          window.bonus = features && bonus;
          window.p = count / all;
          windows_.push_back(window);
        }
    return windows_;
  }

 private:
  // Whether symbols x and y are one class in `row` (after prepare()).
  bool sameClass(int row, int mask, bool features, int x, int y) const {
    const SymbolMeta* a = model_.symbol(x);
    const SymbolMeta* b = model_.symbol(y);
    if (features && (a->isScatter() != b->isScatter() || a->isBonus() != b->isBonus())) return false;
    if (!(mask & 1 << row)) return true;
    const RowEffect& e = effects_[row][x];
    const RowEffect& f = effects_[row][y];
    return e.after == f.after && e.pay == f.pay && e.sure == f.sure;
  }

  const Model& model_;
  std::array<std::vector<RowEffect>, 3> effects_;
  std::array<std::vector<int>, 3> classOf_, representative_;
  std::vector<double> single_, pair01_, pair02_, pair12_, triple_;
  std::vector<Projection> windows_;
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
  WalkMap<Features> current;
  current[startWalks()] = none;
  ReelStep step(model);
  double nothing = 0;
  for (int reel = 0; reel < 5; ++reel) {
    WalkMap<Features> next;
    current.forEach([&](const Walks& walks, const Features& features) {
      const int mask = ReelStep::mask(walks, reel);
      step.prepare(walks, reel, mask);
      for (const Projection& window : step.windows(reel, mask, true)) {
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
    });
    std::swap(current, next);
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
  WalkMap<double> current;
  current[startWalks()] = 1.0;
  ReelStep step(model);
  double big = 0;
  for (int reel = 0; reel < 5; ++reel) {
    WalkMap<double> next;
    current.forEach([&](const Walks& walks, double p) {
      const int mask = ReelStep::mask(walks, reel);
      step.prepare(walks, reel, mask);
      for (const Projection& window : step.windows(reel, mask, false)) {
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
    });
    std::swap(current, next);
  }
  return big;
}
