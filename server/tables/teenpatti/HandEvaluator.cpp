#include "server/tables/teenpatti/HandEvaluator.h"

#include <algorithm>
#include <array>
#include <bit>

namespace quorvin::server::teenpatti {

namespace {

constexpr int kRanks = 13;
// Muflis turns the classic strengths (below 2^15) upside down.
constexpr uint32_t kMuflisBase = 0xFFFF;

constexpr HandValue make(Category category, int a, int b = 0, int c = 0) {
  return {static_cast<uint32_t>(static_cast<int>(category) << 12 | a << 8 | b << 4 | c), category};
}

// The classic value of three ranks (2..14, any order), all of one suit or not. Ranks that repeat
// never form a colour: two cards of one rank and one suit are the same card.
constexpr HandValue classic(int x, int y, int z, bool oneSuit) {
  int a = std::max({x, y, z});
  int c = std::min({x, y, z});
  int b = x + y + z - a - c;
  if (a == c) return make(Category::Trail, a);
  if (a == b || b == c) return make(Category::Pair, b, a == b ? c : a);
  // A-K-Q is the highest sequence (key 15), A-2-3 the next (14), then K-Q-J (13) down to 4-3-2 (4).
  int sequence = 0;
  if (a - b == 1 && b - c == 1) sequence = a == Card::kAce ? 15 : a;
  if (a == Card::kAce && b == 3 && c == 2) sequence = 14;
  if (sequence) return make(oneSuit ? Category::PureSequence : Category::Sequence, sequence);
  return make(oneSuit ? Category::Colour : Category::HighCard, a, b, c);
}

constexpr int rankIndex(int rank) { return rank - Card::kLowestRank; }
constexpr int rankOf(int index) { return index + Card::kLowestRank; }

// Indexed by the three rank indices and the one-suit flag.
constexpr auto kNatural = [] {
  std::array<HandValue, kRanks * kRanks * kRanks * 2> table{};
  for (int a = 0; a < kRanks; ++a)
    for (int b = 0; b < kRanks; ++b)
      for (int c = 0; c < kRanks; ++c)
        for (int suited = 0; suited < 2; ++suited)
          table[((a * kRanks + b) * kRanks + c) * 2 + suited] = classic(rankOf(a), rankOf(b), rankOf(c), suited);
  return table;
}();

// Two natural cards and a wild one, indexed by the two rank indices and whether they share a suit.
// The wild card takes any rank; it keeps their suit only as a card the hand does not hold.
constexpr auto kOneWild = [] {
  std::array<HandValue, kRanks * kRanks * 2> table{};
  for (int a = 0; a < kRanks; ++a)
    for (int b = 0; b < kRanks; ++b)
      for (int suited = 0; suited < 2; ++suited) {
        HandValue best;
        for (int w = 0; w < kRanks; ++w) {
          best = std::max(best, classic(rankOf(a), rankOf(b), rankOf(w), false));
          if (suited && w != a && w != b) best = std::max(best, classic(rankOf(a), rankOf(b), rankOf(w), true));
        }
        table[(a * kRanks + b) * 2 + suited] = best;
      }
  return table;
}();

constexpr unsigned rankBit(int rank) { return 1u << rank; }

}  // namespace

HandEvaluator::HandEvaluator(Variant variant, int hukamRank) : variant_(variant) {
  if (variant == Variant::Ak47) wildRanks_ = rankBit(Card::kAce) | rankBit(13) | rankBit(4) | rankBit(7);
  if (variant == Variant::Hukam && hukamRank >= Card::kLowestRank && hukamRank <= Card::kAce)
    wildRanks_ = rankBit(hukamRank);
}

HandValue HandEvaluator::classicValue(const Hand& h) {
  const bool oneSuit = h[0].suit() == h[1].suit() && h[1].suit() == h[2].suit();
  const int a = rankIndex(h[0].rank()), b = rankIndex(h[1].rank()), c = rankIndex(h[2].rank());
  return kNatural[((a * kRanks + b) * kRanks + c) * 2 + oneSuit];
}

unsigned HandEvaluator::wildCards(const Hand& h) const {
  unsigned ranks = wildRanks_;
  if (variant_ == Variant::HighJoker) ranks = rankBit(std::max({h[0].rank(), h[1].rank(), h[2].rank()}));
  if (variant_ == Variant::LowJoker) ranks = rankBit(std::min({h[0].rank(), h[1].rank(), h[2].rank()}));
  unsigned mask = 0;
  for (int i = 0; i < 3; ++i)
    if (ranks & rankBit(h[i].rank())) mask |= 1u << i;
  return mask;
}

HandValue HandEvaluator::value(const Hand& h) const {
  const unsigned wild = wildCards(h);
  switch (std::popcount(wild)) {
    case 0: {
      HandValue v = classicValue(h);
      if (variant_ == Variant::Muflis) v.strength = kMuflisBase - v.strength;
      return v;
    }
    case 1: {
      const Card& x = h[wild & 1 ? 1 : 0];
      const Card& y = h[wild & 4 ? 1 : 2];
      return kOneWild[(rankIndex(x.rank()) * kRanks + rankIndex(y.rank())) * 2 + (x.suit() == y.suit())];
    }
    case 2:
      return make(Category::Trail, h[std::countr_zero(~wild & 7u)].rank());
    default:
      return make(Category::Trail, Card::kAce);
  }
}

}  // namespace quorvin::server::teenpatti
