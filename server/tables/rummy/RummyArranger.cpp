#include "server/tables/rummy/RummyArranger.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <tuple>

#include "server/tables/rummy/RummyRules.h"

namespace {

constexpr int kMaxCards = 14;
constexpr int kMaxRunLength = 5;
constexpr int kMaxSetLength = 4;
constexpr int16_t kImpossible = -1;
// The search weighs each card it covers at its points times the scale plus one: of two
// arrangements with the same points it keeps the one that groups more cards, so a wild card
// (0 points) is grouped whenever it can be and a hand that can be declared is found valid.
constexpr int kWeightScale = 16;
static_assert(kWeightScale > kMaxCards);

// What an arrangement still needs: a pure run (0 or 1) and how many runs (0..2).
constexpr int kNeedStates = 6;
constexpr int needIndex(int pure, int runs) {
  return pure * 3 + runs;
}
constexpr int kNeedAll = needIndex(1, 2);

int needAfter(int need, RummyMeld kind) {
  int pure = need / 3, runs = need % 3;
  if (kind == RummyMeld::Set) return need;
  if (kind == RummyMeld::PureRun) pure = 0;
  return needIndex(pure, std::max(0, runs - 1));
}

// Calls visit(chosen | subset) for every subset of `pool` with exactly `count` cards.
template <typename Visit>
void forEachSubset(uint16_t pool, int count, uint16_t chosen, const Visit& visit) {
  if (count == 0) {
    visit(chosen);
    return;
  }
  for (uint16_t rest = pool; rest;) {
    uint16_t bit = static_cast<uint16_t>(rest & -rest);
    rest = static_cast<uint16_t>(rest ^ bit);
    forEachSubset(rest, count - 1, static_cast<uint16_t>(chosen | bit), visit);
  }
}

// The memo of one search: for each state (free cards, discard still owed, need) the best value the
// free cards can still cover and the move that reaches it. A search meets a few hundred states, so
// they live in a small open-addressed table that stays in cache; entries of earlier searches are
// told apart by their stamp, so no search clears the table.
class Memo {
 public:
  struct Entry {
    uint32_t stamp = 0;
    uint32_t key = 0;
    int16_t value = 0;
    int16_t move = 0;
  };

  void begin() {
    used_ = 0;
    if (++current_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Entry{});
      current_ = 1;
    }
  }

  const Entry* find(uint32_t key) const {
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      const Entry& entry = slots_[i];
      if (entry.stamp != current_) return nullptr;
      if (entry.key == key) return &entry;
    }
  }

  void store(uint32_t key, int16_t value, int16_t move) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place({current_, key, value, move});
    ++used_;
  }

 private:
  static constexpr int kInitialBits = 12;

  size_t mask() const { return slots_.size() - 1; }
  size_t home(uint32_t key) const { return (key * 0x9E3779B1u) >> (32 - bits_); }

  void place(const Entry& entry) {
    size_t i = home(entry.key);
    while (slots_[i].stamp == current_) i = (i + 1) & mask();
    slots_[i] = entry;
  }

  void grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    ++bits_;
    slots_.assign(size_t{1} << bits_, Entry{});
    for (const Entry& entry : old)
      if (entry.stamp == current_) place(entry);
  }

  int bits_ = kInitialBits;
  std::vector<Entry> slots_ = std::vector<Entry>(size_t{1} << kInitialBits);
  uint32_t current_ = 0;
  size_t used_ = 0;
};

constexpr int16_t kMoveUngrouped = -1;
constexpr int16_t kMoveDiscard = -2;

struct Search {
  const std::array<int16_t, kMaxCards>& cardValue;     // weights, not points
  const std::array<uint16_t, kMaxCards>& laterCopies;  // per card, the higher cards identical to it
  const std::vector<RummyArranger::Meld>& melds;       // in the order of their lowest card
  const std::array<int, kMaxCards + 1>& firstMeldOf;   // per card, where its melds start
  Memo& memo;

  static uint32_t key(uint16_t free, int discard, int need) {
    return (static_cast<uint32_t>(free) * 2 + discard) * kNeedStates + need;
  }

  int16_t meldValue(const RummyArranger::Meld& meld) const {
    return static_cast<int16_t>(meld.value * kWeightScale + std::popcount(meld.mask));
  }

  int16_t valueOf(uint16_t cards) const {
    int value = 0;
    for (; cards; cards &= static_cast<uint16_t>(cards - 1)) value += cardValue[std::countr_zero(cards)];
    return static_cast<int16_t>(value);
  }

  // The most the free cards can still cover (all of them, a discard included); `ceiling` is their
  // value. A branch that cannot beat the best found so far is skipped, so the value kept is exact.
  int16_t solve(uint16_t free, int discard, int need, int16_t ceiling) {
    if (free == 0) return (need == 0 && discard == 0) ? 0 : kImpossible;
    uint32_t k = key(free, discard, need);
    if (const Memo::Entry* known = memo.find(k)) return known->value;
    int card = std::countr_zero(free);
    uint16_t rest = static_cast<uint16_t>(free & (free - 1));
    int16_t best = kImpossible;
    int16_t move = kMoveUngrouped;
    for (int m = firstMeldOf[card]; m < firstMeldOf[card + 1] && best < ceiling; ++m) {
      const RummyArranger::Meld& meld = melds[m];
      // A meld that takes a card while a lower copy of it stays free is the same as the meld with
      // that copy, which this loop also tries.
      if ((meld.mask & ~free) != 0 || (meld.passedOver & free) != 0) continue;
      int16_t v = solve(static_cast<uint16_t>(free & ~meld.mask), discard, needAfter(need, meld.kind),
                        static_cast<int16_t>(ceiling - meldValue(meld)));
      if (v != kImpossible && v + meldValue(meld) > best)
        best = static_cast<int16_t>(v + meldValue(meld)), move = static_cast<int16_t>(m);
    }
    if (discard && best < ceiling) {
      int16_t v = solve(rest, 0, need, static_cast<int16_t>(ceiling - cardValue[card]));
      if (v != kImpossible && v + cardValue[card] > best)
        best = static_cast<int16_t>(v + cardValue[card]), move = kMoveDiscard;
    }
    // Leaving a card ungrouped leaves its free copies ungrouped too: a copy used in a meld instead
    // is the same arrangement as the card in that meld, which the meld moves above try.
    uint16_t left = static_cast<uint16_t>(rest & ~laterCopies[card]);
    int16_t leftCeiling = valueOf(left);
    if (best < leftCeiling || best == kImpossible) {
      int16_t v = solve(left, discard, need, leftCeiling);
      if (v != kImpossible && v > best) best = v, move = kMoveUngrouped;
    }
    memo.store(k, best, move);
    return best;
  }
};

Memo& threadMemo() {
  thread_local Memo memo;
  return memo;
}

}  // namespace

RummyGroups RummyArranger::Arrangement::groups() const {
  RummyGroups all = melds;
  if (!ungrouped.empty()) all.push_back(ungrouped);
  return all;
}

void RummyArranger::enumerateMelds(const RummyCards& hand, std::vector<Meld>& melds) const {
  int n = static_cast<int>(hand.size());
  uint16_t wilds = 0;
  // naturals[suit][rank]: the cards that can stand at that place of a run (wild-rank cards too).
  std::array<std::array<uint16_t, 14>, RummyCard::kSuits> naturals{};
  std::array<std::array<uint16_t, RummyCard::kSuits>, 14> bySuitOfRank{};  // non-wild cards per rank and suit
  for (int i = 0; i < n; ++i) {
    RummyCard card = hand[i];
    uint16_t bit = static_cast<uint16_t>(1u << i);
    if (judge_.isWild(card)) wilds |= bit;
    if (card.isPrintedJoker()) continue;
    naturals[card.suit][card.rank] |= bit;
    if (!judge_.isWild(card)) bySuitOfRank[card.rank][card.suit] |= bit;
  }
  melds.clear();
  auto add = [&](uint16_t mask, RummyMeld kind) {
    int value = 0;
    for (uint16_t m = mask; m; m &= m - 1) value += judge_.points(hand[std::countr_zero(m)]);
    melds.push_back({mask, static_cast<int16_t>(value), kind, 0});
  };

  // Runs: a window of places, each filled by a natural card of the suit or left as a gap for a
  // wild card. A window starts on a natural card unless it ends on the high ace, so each run is
  // found from few windows.
  for (int suit = 0; suit < RummyCard::kSuits; ++suit) {
    for (int length = 3; length <= kMaxRunLength; ++length) {
      for (int first = 1; first + length - 1 <= 14; ++first) {
        int last = first + length - 1;
        auto placeCards = [&](int place) { return naturals[suit][place == 14 ? 1 : place]; };
        if (placeCards(first) == 0 && last != 14) continue;
        // Walk every choice of one natural card or a gap per place.
        auto walk = [&](auto& self, int place, uint16_t chosen, int gaps) -> void {
          if (place > last) {
            if (gaps == 0) {
              add(chosen, RummyMeld::PureRun);
              return;
            }
            if (gaps == length) return;  // all-wild groups are added once, below
            forEachSubset(static_cast<uint16_t>(wilds & ~chosen), gaps, chosen,
                          [&](uint16_t mask) { add(mask, RummyMeld::Run); });
            return;
          }
          for (uint16_t options = placeCards(place); options; options &= options - 1)
            self(self, place + 1, static_cast<uint16_t>(chosen | (options & -options)), gaps);
          if (gaps < std::popcount(wilds)) self(self, place + 1, chosen, gaps + 1);
        };
        walk(walk, first, 0, 0);
      }
    }
  }
  for (int length = 3; length <= kMaxRunLength; ++length)
    forEachSubset(wilds, length, 0, [&](uint16_t mask) { add(mask, RummyMeld::Run); });

  // Sets: at most one non-wild card per suit of one rank, wild cards for the rest.
  for (int rank = 1; rank <= 13; ++rank) {
    auto walk = [&](auto& self, int suit, uint16_t chosen, int count) -> void {
      if (suit == RummyCard::kSuits) {
        for (int gaps = std::max(0, 3 - count); count + gaps <= kMaxSetLength; ++gaps) {
          if (count == 0 || gaps > std::popcount(wilds)) break;
          forEachSubset(wilds, gaps, chosen, [&](uint16_t mask) { add(mask, RummyMeld::Set); });
        }
        return;
      }
      self(self, suit + 1, chosen, count);
      for (uint16_t options = bySuitOfRank[rank][suit]; options; options &= options - 1)
        self(self, suit + 1, static_cast<uint16_t>(chosen | (options & -options)), count + 1);
    };
    walk(walk, 0, 0, 0);
  }

  // One entry per set of cards, the best kind kept (a pure run over a run over a set), in the
  // order of their lowest card.
  std::sort(melds.begin(), melds.end(), [](const Meld& a, const Meld& b) {
    auto key = [](const Meld& m) { return std::tuple(std::countr_zero(m.mask), m.mask, m.kind); };
    return key(a) < key(b);
  });
  melds.erase(std::unique(melds.begin(), melds.end(), [](const Meld& a, const Meld& b) { return a.mask == b.mask; }),
              melds.end());
}

RummyArranger::Arrangement RummyArranger::best(const RummyCards& dealt) const {
  Arrangement result;
  // Cards of one suit side by side in rank order, wild cards last: the lowest free card then
  // starts few runs, and the free cards the search meets are mostly tails of this order.
  RummyCards hand = dealt;
  std::stable_sort(hand.begin(), hand.end(), [&](RummyCard a, RummyCard b) {
    auto key = [&](RummyCard c) { return std::tuple(judge_.isWild(c), c.suit, c.rank); };
    return key(a) < key(b);
  });
  int n = static_cast<int>(hand.size());
  int total = judge_.points(hand);
  if (n != rummy_rules::kHandSize && n != rummy_rules::kHandSize + 1) {
    result.ungrouped = hand;
    result.points = total;
    return result;
  }
  int discard = n - rummy_rules::kHandSize;
  std::array<int16_t, kMaxCards> cardValue{};
  std::array<uint16_t, kMaxCards> laterCopies{};
  for (int i = 0; i < n; ++i) {
    cardValue[i] = static_cast<int16_t>(judge_.points(hand[i]));
    for (int j = i + 1; j < n; ++j)
      if (hand[j] == hand[i]) laterCopies[i] |= static_cast<uint16_t>(1u << j);
  }
  auto cardsOf = [&](uint16_t mask) {
    RummyCards cards;
    for (uint16_t m = mask; m; m &= m - 1) cards.push_back(hand[std::countr_zero(m)]);
    return cards;
  };
  uint16_t all = static_cast<uint16_t>((1u << n) - 1);

  // Without a pure run every card counts but the discard: put down the dearest card.
  int dearest =
      discard ? static_cast<int>(std::max_element(cardValue.begin(), cardValue.end()) - cardValue.begin()) : -1;
  int bestCovered = dearest >= 0 ? cardValue[dearest] : 0;
  uint16_t bestPure = 0;
  int bestDiscard = dearest;

  // The candidate groups live in one buffer per thread, so that a search allocates nothing.
  thread_local std::vector<Meld> found;
  enumerateMelds(hand, found);
  // With one pure run and no second run only the pure run is spared.
  for (const Meld& meld : found) {
    if (meld.kind != RummyMeld::PureRun) continue;
    int spare = -1;
    for (int i = 0; discard && i < n; ++i)
      if (!(meld.mask >> i & 1) && (spare < 0 || cardValue[i] > cardValue[spare])) spare = i;
    int covered = meld.value + (spare >= 0 ? cardValue[spare] : 0);
    if (covered > bestCovered) bestCovered = covered, bestPure = meld.mask, bestDiscard = spare;
  }

  // With a pure run and a second run every meld is spared: the full search.
  std::array<int, kMaxCards + 1> firstMeldOf;
  firstMeldOf.fill(static_cast<int>(found.size()));
  for (int m = static_cast<int>(found.size()) - 1; m >= 0; --m) {
    int lowest = std::countr_zero(found[m].mask);
    for (int card = lowest; card >= 0 && firstMeldOf[card] > m; --card) firstMeldOf[card] = m;
  }
  // Wild cards that stand at their own place in no pure run only ever fill gaps, where any wild
  // card does as well as another: the search treats them as copies of each other.
  uint16_t wilds = 0, natural = 0;
  for (int i = 0; i < n; ++i)
    if (judge_.isWild(hand[i])) wilds |= static_cast<uint16_t>(1u << i);
  for (const Meld& meld : found)
    if (meld.kind == RummyMeld::PureRun) natural |= meld.mask;
  const uint16_t fillers = static_cast<uint16_t>(wilds & ~natural);
  for (int i = 0; i < n; ++i)
    if (fillers >> i & 1) laterCopies[i] |= static_cast<uint16_t>(fillers & ~((2u << i) - 1));
  for (Meld& meld : found)
    for (int card = 0; card < n; ++card)
      if (!(meld.mask >> card & 1) && (laterCopies[card] & meld.mask))
        meld.passedOver |= static_cast<uint16_t>(1u << card);
  Memo& memo = threadMemo();
  memo.begin();
  std::array<int16_t, kMaxCards> cardWeight{};
  for (int i = 0; i < n; ++i) cardWeight[i] = static_cast<int16_t>(cardValue[i] * kWeightScale + 1);
  Search search{cardWeight, laterCopies, found, firstMeldOf, memo};
  int16_t weight = search.solve(all, discard, kNeedAll, search.valueOf(all));
  int covered = weight == kImpossible ? kImpossible : weight / kWeightScale;

  uint16_t grouped = 0;
  int discardIndex = bestDiscard;
  bool structured = covered != kImpossible && covered >= bestCovered;
  if (structured) {
    discardIndex = -1;
    uint16_t free = all;
    int owed = discard, need = kNeedAll;
    while (free) {
      int16_t move = memo.find(Search::key(free, owed, need))->move;
      int card = std::countr_zero(free);
      if (move >= 0) {
        const Meld& meld = found[move];
        result.melds.push_back(cardsOf(meld.mask));
        grouped |= meld.mask;
        free = static_cast<uint16_t>(free & ~meld.mask);
        need = needAfter(need, meld.kind);
        continue;
      }
      free = static_cast<uint16_t>(free & (free - 1));
      if (move == kMoveDiscard)
        discardIndex = card, owed = 0;
      else
        free = static_cast<uint16_t>(free & ~laterCopies[card]);
    }
    result.points = total - covered;
  } else {
    if (bestPure) result.melds.push_back(cardsOf(bestPure));
    grouped = bestPure;
    result.points = total - bestCovered;
  }
  uint16_t discarded = 0;
  if (discardIndex >= 0) {
    result.discard = hand[discardIndex];
    discarded = static_cast<uint16_t>(1u << discardIndex);
  }
  result.ungrouped = cardsOf(static_cast<uint16_t>(all & ~grouped & ~discarded));
  result.valid = structured && result.ungrouped.empty();
  return result;
}
