#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "table/Card.h"

// The hand types a paytable can pay. Each is a test a hand passes or not, not a rank: a full house
// also passes THREE OF A KIND and PAIR, so a paytable lists its results from the lowest-paying to
// the highest and the first one that accepts the hand from the top is its result.
enum class VideoPokerHandType : int {
  RoyalFlush = 0,
  StraightFlush = 1,
  Quads = 2,
  FullHouse = 3,
  Flush = 4,
  Straight = 5,
  ThreeOfAKind = 6,
  TwoPairs = 7,
  JacksOrBetter = 8,
  HighCard = 9,
  Incomplete = 10,
  WildRoyalFlush = 11,
  FourDeuces = 12,
  NaturalRoyalFlush = 13,
  FiveOfAKind = 14,
  Pair = 15,
  FourJQK = 16,
  FourAces = 17,
  Four5K = 18,
  Four24 = 19,
  Four24PlusA4 = 20,
  FourAcesPlus24 = 21,
  Four210 = 22,
  Four24Plus5K = 23,
  FourAcesPlus5K = 24,
};
constexpr int kVideoPokerHandTypeCount = 25;

// A video poker hand (five cards in play). Cards of the Joker suit are wild whatever their rank;
// natural aces count 14 unless a straight tries them low. isType() judges one rule at a time,
// working on the cards themselves (sorting them and moving aces between 1 and 14);
// resultIndex() answers a whole paytable from the hand's counts, taken once.
class VideoPokerHand : public engine::Ref {
 public:
  static VideoPokerHand* create();
  // Cards in notation separated by ",", such as "Th,Jh,Qh,Kh,Ah".
  static VideoPokerHand* create(const std::string& text);

  bool init() { return true; }
  bool init(const std::string& text);

  void addCard(Card* card);
  const CardList& getCards() const { return cards_; }

  int numJokers() const;
  // Every ace to 1 (aceLow) or 14, then the cards by rank, wild cards last.
  void sort(bool aceLow);
  // On a sorted hand: the sum of (rank difference - 1) over neighbouring natural cards.
  int computeGaps(int jokers) const;
  // Natural rank (or suit) -> how many natural cards have it.
  std::map<int, int> indexRank() const;
  std::map<int, int> indexSuit() const;

  bool isType(VideoPokerHandType type);
  static const char* stringFromType(VideoPokerHandType type);

  // The index of the entry that pays this hand, going through the results from the last to the
  // first; -1 when none accepts it.
  int resultIndex(const std::vector<int>& results);

 protected:
  VideoPokerHand() = default;
  ~VideoPokerHand() override = default;

 private:
  void setAces(int value);
  bool ofAKind(int n, int lo, int hi) const;
  bool kicker(int lo, int hi) const;
  bool isFlush() const;
  bool isStraight();
  bool isStraightFlush();
  bool isRoyalFlush();

  CardList cards_;
};
