/*
 * Holds a list of cards and decides which poker hands they form, with wild cards standing in for
 * what is missing. The tests build on counts per rank and suit, while straights also sort the
 * cards and compare neighbours. Aces are switched between 1 and 14 on the card objects themselves,
 * so a test can change both card values and card order. To rate a hand, resultIndex asks the
 * counts class first and falls back to isType for hands that class cannot represent.
 */
#include "videopoker/VideoPokerHand.h"

#include <algorithm>
#include <array>
#include <climits>

#include "videopoker/VideoPokerHandCounts.h"

namespace {

// Indexed by the numeric value of the hand type, so the order must follow the enum.
constexpr std::array<const char*, kVideoPokerHandTypeCount> kTypeNames = {
    "ROYAL FLUSH",     "STRAIGHT FLUSH",
    "QUADS",           "FULL HOUSE",
    "FLUSH",           "STRAIGHT",
    "THREE OF A KIND", "TWO PAIRS",
    "JACKS OR BETTER", "HIGH CARD",
    "INCOMPLETE",      "WILD ROYAL FLUSH",
    "FOUR DEUCES",     "NATURAL ROYAL FLUSH",
    "FIVE OF A KIND",  "PAIR",
    "FOUR J,Q,K",      "FOUR ACES",
    "FOUR 5-K",        "FOUR 2-4",
    "FOUR 2-4 + A-4",  "FOUR ACES + 2-4",
    "FOUR 2-10",       "FOUR 2-4 + 5-K",
    "FOUR ACES + 5-K",
};

bool isKnown(VideoPokerHandType type) {
  const int value = static_cast<int>(type);
  return value >= 0 && value < kVideoPokerHandTypeCount;
}

}  // namespace

VideoPokerHand* VideoPokerHand::create() {
  auto* hand = new VideoPokerHand;
  hand->autorelease();
  return hand;
}

VideoPokerHand* VideoPokerHand::create(const std::string& text) {
  auto* hand = new VideoPokerHand;
  hand->init(text);
  hand->autorelease();
  return hand;
}

bool VideoPokerHand::init(const std::string& text) {
  cards_ = Card::readList(text);
  return true;
}

void VideoPokerHand::addCard(Card* card) {
  // Null is dropped here because the other methods dereference each card unchecked.
  if (card) cards_.emplace_back(card);
}

int VideoPokerHand::numJokers() const {
  return static_cast<int>(std::count_if(cards_.begin(), cards_.end(), [](const auto& card) { return card->isWild(); }));
}

void VideoPokerHand::setAces(int value) {
  for (const auto& card : cards_) {
    if (card->isAce()) card->setValue(value);
  }
}

void VideoPokerHand::sort(bool aceLow) {
  setAces(aceLow ? 1 : 14);
  std::stable_sort(cards_.begin(), cards_.end(), [](const auto& a, const auto& b) {
    // Wild cards go to the end whatever their value, leaving the natural cards in ascending order
    // at the front, as computeGaps expects.
    if (a->isWild() != b->isWild()) return b->isWild();
    return a->getValue() < b->getValue();
  });
}

int VideoPokerHand::computeGaps(int jokers) const {
  const int naturals = std::clamp(static_cast<int>(cards_.size()) - jokers, 0, static_cast<int>(cards_.size()));
  int gaps = 0;
  // Counts the ranks missing between neighbours: 5, 7, 8, 9 gives 1. A repeated rank would add -1
  // and hide a real gap, so callers must rule out pairs first.
  for (int i = 1; i < naturals; ++i) gaps += cards_[i]->getValue() - cards_[i - 1]->getValue() - 1;
  return gaps;
}

std::map<int, int> VideoPokerHand::indexRank() const {
  std::map<int, int> counts;
  for (const auto& card : cards_) {
    if (!card->isWild()) ++counts[card->getValue()];
  }
  return counts;
}

std::map<int, int> VideoPokerHand::indexSuit() const {
  std::map<int, int> counts;
  for (const auto& card : cards_) {
    if (!card->isWild()) ++counts[static_cast<int>(card->getSuit())];
  }
  return counts;
}

// The wild cards join the highest rank that can reach n.
bool VideoPokerHand::ofAKind(int n, int lo, int hi) const {
  const int jokers = numJokers();
  // Enough wild cards make the set by themselves, and then the range from lo to hi is not
  // consulted.
  if (jokers >= n) return true;
  const std::map<int, int> ranks = indexRank();
  // Only the highest rank that reaches n is held against the range. A king, a 3 and three wild
  // cards make four kings, so a test for four of 2 to 4 fails.
  const auto highest =
      std::find_if(ranks.rbegin(), ranks.rend(), [&](const auto& entry) { return entry.second + jokers >= n; });
  return highest != ranks.rend() && lo <= highest->first && highest->first <= hi;
}

bool VideoPokerHand::kicker(int lo, int hi) const {
  const int jokers = numJokers();
  if (jokers == 5) return true;
  if (jokers > 4) return false;
  // Up to two wild cards, the kicker must be a rank held once. With three, even a natural pair can
  // split: one card completes the four and the other is the kicker.
  const bool anyRank = jokers >= 3;
  for (const auto& [rank, count] : indexRank()) {
    if ((anyRank || count == 1) && lo <= rank && rank <= hi) return true;
  }
  return false;
}

bool VideoPokerHand::isFlush() const {
  return indexSuit().size() == 1;
}

bool VideoPokerHand::isStraight() {
  const int jokers = numJokers();
  if (jokers >= 4) return true;
  // Requires all natural ranks to differ in a five-card hand, which also keeps the gap count
  // valid.
  if (jokers + static_cast<int>(indexRank().size()) != 5) return false;
  // The ace is tried low first, for A 2 3 4 5, then high, for 10 J Q K A. The cards keep the ace
  // value of the last attempt.
  sort(true);
  // Each wild card can fill one gap or extend an end: 5, 6, 8, 9 and one wild card has one gap and
  // passes.
  if (computeGaps(jokers) <= jokers) return true;
  sort(false);
  return computeGaps(jokers) <= jokers;
}

bool VideoPokerHand::isStraightFlush() {
  return isStraight() && isFlush();
}

bool VideoPokerHand::isRoyalFlush() {
  if (!isStraightFlush()) return false;
  // The straight test may leave aces at 1, which would fail the comparison with 10.
  setAces(14);
  int lowest = INT_MAX;
  for (const auto& card : cards_) {
    if (!card->isWild()) lowest = std::min(lowest, card->getValue());
  }
  // For 10, Q, A and two wild cards the lowest natural rank is 10, so the hand passes. The flush
  // test has already ensured that there is a natural card.
  return lowest >= 10;
}

bool VideoPokerHand::isType(VideoPokerHandType type) {
  // The rank ranges below count an ace as 14.
  setAces(14);
  switch (type) {
    case VideoPokerHandType::RoyalFlush:
      return isRoyalFlush();
    case VideoPokerHandType::StraightFlush:
      return isStraightFlush();
    case VideoPokerHandType::Quads:
      return ofAKind(4, 1, 14);
    case VideoPokerHandType::FullHouse:
      // 9 9 4 4 with a wild card passes, but so does 9 9 9 9 4; in resultIndex a later entry that
      // also fits takes precedence.
      return indexRank().size() <= 2;
    case VideoPokerHandType::Flush:
      return isFlush();
    case VideoPokerHandType::Straight:
      return isStraight();
    case VideoPokerHandType::ThreeOfAKind:
      return ofAKind(3, 1, 14);
    case VideoPokerHandType::TwoPairs: {
      const int jokers = numJokers();
      if (jokers >= 2) return true;
      const std::map<int, int> ranks = indexRank();
      const auto pairs = std::count_if(ranks.begin(), ranks.end(), [](const auto& entry) { return entry.second >= 2; });
      // A single wild card turns a lone card into the second pair, as in 9 9 4 7 with one wild
      // card.
      return jokers + pairs >= 2;
    }
    case VideoPokerHandType::JacksOrBetter:
      return ofAKind(2, 11, 14);
    case VideoPokerHandType::HighCard:
    case VideoPokerHandType::Incomplete:
      return true;
    case VideoPokerHandType::WildRoyalFlush:
      return isRoyalFlush() && numJokers() >= 1;
    case VideoPokerHandType::FourDeuces:
      return ofAKind(4, 2, 2);
    case VideoPokerHandType::NaturalRoyalFlush:
      return isRoyalFlush() && numJokers() == 0;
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

const char* VideoPokerHand::stringFromType(VideoPokerHandType type) {
  return isKnown(type) ? kTypeNames[static_cast<size_t>(type)] : "INCOMPLETE";
}

int VideoPokerHand::resultIndex(const std::vector<int>& results) {
  const VideoPokerHandCounts counts(cards_);
  if (counts.representable()) return counts.resultIndex(results);
  // A natural card off the ranks of a deck (only malformed text makes one): the rules one by one.
  for (int i = static_cast<int>(results.size()) - 1; i >= 0; --i) {
    // Searching from the end lets the last matching entry win. The value returned is a position in
    // results, not a hand type: with jacks or better, two pairs and flush listed in that order, 9
    // 9 4 4 K of mixed suits gives 1.
    if (isType(static_cast<VideoPokerHandType>(results[static_cast<size_t>(i)]))) return i;
  }
  return -1;
}
