/*
 * Reduces a hand to bit masks over ranks and answers the paytable's rules from them. Cards go in
 * one by one through add, which counts wild cards apart and takes natural aces as 14; finish then
 * derives the singles, and nothing changes afterwards. matches judges one rule on those masks, and
 * resultIndex asks it down a paytable from the last entry.
 */
#include "videopoker/VideoPokerHandCounts.h"

#include <bit>

namespace {

constexpr uint32_t ranksBetween(int lo, int hi) {
  uint32_t mask = 0;
  for (int rank = lo; rank <= hi; ++rank) {
    // Shifting by a rank outside 0 to 31 would be undefined.
    if (rank >= 0 && rank < 32) mask |= 1u << rank;
  }
  return mask;
}

int highestRank(uint32_t mask) {
  return 31 - std::countl_zero(mask);
}

int lowestRank(uint32_t mask) {
  return std::countr_zero(mask);
}

}  // namespace

void VideoPokerHandCounts::add(const Card& card) {
  if (card.isWild()) {
    ++jokers_;
    return;
  }
  const int rank = card.isAce() ? kAce : card.getValue();
  if (rank < 2 || rank > kAce) {
    representable_ = false;
    return;
  }
  const int count = ++counts_[static_cast<size_t>(rank)];
  // The third king sets bit 13 in entry 3, after entries 1 and 2 got theirs.
  if (count < static_cast<int>(withAtLeast_.size())) withAtLeast_[static_cast<size_t>(count)] |= 1u << rank;
  const int suit = static_cast<int>(card.getSuit());
  if (naturals_ == 0) {
    suit_ = suit;
  } else if (suit != suit_) {
    mixedSuits_ = true;
  }
  ++naturals_;
}

void VideoPokerHandCounts::finish() {
  singles_ = withAtLeast_[1] & ~withAtLeast_[2];
}

bool VideoPokerHandCounts::ofAKind(int n, int lo, int hi) const {
  // Enough wild cards pass whatever the range. Otherwise the highest candidate alone is held
  // against it: K K K 3 and a joker, asked for four, needs three naturals, finds 13 and passes 11
  // to 14 but not 2 to 4.
  if (jokers_ >= n) return true;
  const uint32_t candidates = withAtLeast_[static_cast<size_t>(n - jokers_)];
  if (candidates == 0) return false;
  const int rank = highestRank(candidates);
  return lo <= rank && rank <= hi;
}

bool VideoPokerHandCounts::kicker(int lo, int hi) const {
  if (jokers_ == 5) return true;
  if (jokers_ > 4) return false;
  // Three jokers leave two naturals that may be a pair, such as 3 3: one completes the four and
  // the other is the kicker, which singles_ would miss.
  const uint32_t kickers = jokers_ >= 3 ? withAtLeast_[1] : singles_;
  return (kickers & ranksBetween(lo, hi)) != 0;
}

// The sum of (difference - 1) over neighbouring sorted natural ranks telescopes to
// (highest - lowest) - (naturals - 1).
bool VideoPokerHandCounts::straight() const {
  if (jokers_ >= 4) return true;
  const uint32_t ranks = withAtLeast_[1];
  // A repeated natural rank leaves the sum below five. 5 6 8 9 and a joker spans 4, less 3 steps,
  // so one gap for one joker.
  if (jokers_ + std::popcount(ranks) != 5) return false;
  const auto fits = [&](uint32_t mask) { return (highestRank(mask) - lowestRank(mask)) - (naturals_ - 1) <= jokers_; };
  constexpr uint32_t kAceHigh = 1u << kAce;
  const uint32_t aceLow = (ranks & kAceHigh) ? (ranks & ~kAceHigh) | 1u << 1 : ranks;
  // A 2 3 4 5 has 8 gaps with the ace at 14 and none with it at 1.
  return fits(aceLow) || fits(ranks);
}

bool VideoPokerHandCounts::royalFlush() const {
  // The flush guarantees a natural card, so the mask is not empty. The ace counts 14 here, so A 2
  // 3 4 5 has 2 as its lowest rank and fails.
  return straightFlush() && lowestRank(withAtLeast_[1]) >= 10;
}

bool VideoPokerHandCounts::matches(VideoPokerHandType type) const {
  switch (type) {
    case VideoPokerHandType::RoyalFlush:
      return royalFlush();
    case VideoPokerHandType::StraightFlush:
      return straightFlush();
    case VideoPokerHandType::Quads:
      return ofAKind(4, 1, 14);
    case VideoPokerHandType::FullHouse:
      // K K 3 3 and a joker passes with two ranks, but so does K K K K 3.
      return std::popcount(withAtLeast_[1]) <= 2;
    case VideoPokerHandType::Flush:
      return flush();
    case VideoPokerHandType::Straight:
      return straight();
    case VideoPokerHandType::ThreeOfAKind:
      return ofAKind(3, 1, 14);
    case VideoPokerHandType::TwoPairs:
      // One joker and one pair suffice, as the joker pairs another card.
      return jokers_ >= 2 || jokers_ + std::popcount(withAtLeast_[2]) >= 2;
    case VideoPokerHandType::JacksOrBetter:
      return ofAKind(2, 11, 14);
    case VideoPokerHandType::HighCard:
    case VideoPokerHandType::Incomplete:
      return true;
    case VideoPokerHandType::WildRoyalFlush:
      return jokers_ >= 1 && royalFlush();
    case VideoPokerHandType::FourDeuces:
      return ofAKind(4, 2, 2);
    case VideoPokerHandType::NaturalRoyalFlush:
      return jokers_ == 0 && royalFlush();
    case VideoPokerHandType::FiveOfAKind:
      return ofAKind(5, 1, 14);
    case VideoPokerHandType::Pair:
      return ofAKind(2, 1, 14);
    case VideoPokerHandType::FourJQK:
      return ofAKind(4, 11, 14);
    case VideoPokerHandType::FourAces:
      return ofAKind(4, 14, 14);
    case VideoPokerHandType::Four5K:
      return ofAKind(4, 5, 13);
    case VideoPokerHandType::Four24:
      return ofAKind(4, 2, 4);
    case VideoPokerHandType::Four24PlusA4:
      return ofAKind(4, 2, 4) && (kicker(2, 4) || kicker(14, 14));
    case VideoPokerHandType::FourAcesPlus24:
      return ofAKind(4, 14, 14) && kicker(2, 4);
    case VideoPokerHandType::Four210:
      return ofAKind(4, 2, 10);
    case VideoPokerHandType::Four24Plus5K:
      return ofAKind(4, 2, 4) && kicker(5, 13);
    case VideoPokerHandType::FourAcesPlus5K:
      return ofAKind(4, 14, 14) && kicker(5, 13);
  }
  return false;
}

uint32_t VideoPokerHandCounts::matchingTypes() const {
  uint32_t types = 0;
  for (int type = 0; type < kVideoPokerHandTypeCount; ++type) {
    if (matches(static_cast<VideoPokerHandType>(type))) types |= 1u << type;
  }
  return types;
}

int VideoPokerHandCounts::resultIndex(const std::vector<int>& results) const {
  for (int i = static_cast<int>(results.size()) - 1; i >= 0; --i) {
    if (matches(static_cast<VideoPokerHandType>(results[static_cast<size_t>(i)]))) return i;
  }
  return -1;
}
