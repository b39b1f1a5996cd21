/*
 * Checks how a video poker hand is judged, through one table of hands and a few focused tests.
 * Each row of the table is parsed from text, asked about single hand types, then condensed into a
 * bit mask that must equal the one VideoPokerHandCounts works out on its own. The same table is
 * judged again with the questions reversed and the cards re-sorted in between, since sorting and
 * judging change the hand they work on. The remaining tests cover aces dealt as 1, sorting and gap
 * counting, type names, and the choice of the paying row.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerHandCounts.h"

namespace {

using T = VideoPokerHandType;

// Asks isType about each type in turn and sets bit n when type n matches, the same layout as
// VideoPokerHandCounts::matchingTypes, so the two results compare with a plain ==. The mask has 32
// bits, so it can hold no more than 32 types.
uint32_t typesByRules(VideoPokerHand& hand) {
  uint32_t types = 0;
  for (int type = 0; type < kVideoPokerHandTypeCount; ++type) {
    if (hand.isType(static_cast<T>(type))) types |= 1u << type;
  }
  return types;
}

// One row of the table. A type in neither list is not judged by name; only the comparison of the
// two masks covers it.
struct HandCase {
  const char* hand;
  std::initializer_list<T> accepted;
  std::initializer_list<T> rejected;
};

// Zz is a joker; 2z is a wild deuce.
const HandCase kCases[] = {
    {"Th,Jh,Qh,Kh,Ah",
     {T::RoyalFlush, T::NaturalRoyalFlush, T::StraightFlush, T::Flush, T::Straight},
     {T::WildRoyalFlush, T::Pair, T::FullHouse}},
    {"As,2s,3s,4s,5s", {T::StraightFlush, T::Flush, T::Straight}, {T::RoyalFlush, T::NaturalRoyalFlush}},
    {"Ks,Qs,Zz,Zz,Zz", {T::StraightFlush, T::RoyalFlush, T::WildRoyalFlush}, {T::NaturalRoyalFlush}},
    {"9s,Ks,Zz,2z,7z", {T::StraightFlush}, {T::RoyalFlush, T::WildRoyalFlush}},
    {"As,Ks,Qs,Js,Zz", {T::RoyalFlush, T::WildRoyalFlush, T::StraightFlush}, {T::NaturalRoyalFlush}},
    {"Kh,Ks,Ah,4c,6s", {T::Pair, T::JacksOrBetter}, {T::TwoPairs, T::ThreeOfAKind}},
    {"9h,9d,Ah,4c,6s", {T::Pair}, {T::JacksOrBetter}},
    {"Zz,3c,5d,8h,Qs", {T::Pair, T::JacksOrBetter}, {T::TwoPairs, T::Straight}},
    {"Zz,3c,5d,8h,9s", {T::Pair}, {T::JacksOrBetter, T::Straight}},
    {"Zz,Zz,3c,8d,Jh", {T::TwoPairs, T::ThreeOfAKind}, {T::FullHouse, T::Quads}},
    {"Ah,Ad,Ac,As,3h",
     {T::Quads, T::FourAces, T::FourAcesPlus24, T::FourJQK, T::FullHouse},
     {T::FourAcesPlus5K, T::Four24, T::Four5K}},
    {"Ah,Ad,Ac,As,7h", {T::FourAces, T::FourAcesPlus5K}, {T::FourAcesPlus24}},
    {"3h,3d,3c,3s,Ah", {T::Four24, T::Four24PlusA4, T::Four210}, {T::Four24Plus5K, T::FourAces}},
    {"3h,3d,3c,3s,8h", {T::Four24, T::Four24Plus5K}, {T::Four24PlusA4}},
    {"4s,4c,4h,Kh,Kd", {T::FullHouse, T::ThreeOfAKind, T::TwoPairs}, {T::Quads}},
    {"9h,9d,9s,9c,2h", {T::FullHouse, T::Quads, T::Four5K, T::Four210}, {T::Four24, T::FiveOfAKind}},
    {"As,2d,3h,5c,Zz", {T::Straight}, {T::Flush}},
    {"Qh,Kd,Ah,2c,3s", {T::HighCard, T::Incomplete}, {T::Straight, T::Pair}},
    {"Th,Jd,Qh,Kc,As", {T::Straight}, {T::StraightFlush, T::RoyalFlush}},
    {"2h,3h,4h,5h,7h", {T::Flush}, {T::Straight, T::StraightFlush}},
    {"Zz,Zz,Zz,Zz,Zz",
     {T::FiveOfAKind, T::Quads, T::Straight, T::TwoPairs, T::FullHouse, T::FourAcesPlus24},
     {T::Flush, T::StraightFlush, T::RoyalFlush}},
    {"2z,2z,2z,2z,Kh", {T::FourDeuces, T::FiveOfAKind, T::StraightFlush, T::WildRoyalFlush}, {T::NaturalRoyalFlush}},
    {"2z,2z,2z,2z,5h", {T::FourDeuces, T::StraightFlush}, {T::RoyalFlush}},
    {"2z,7h,7d,7c,Kd", {T::Quads, T::Four5K, T::FullHouse}, {T::FourDeuces, T::FiveOfAKind}},
    // The wild cards join the highest rank that can make four.
    {"Zz,Zz,Zz,3c,Ah", {T::FourAces, T::FourAcesPlus24}, {T::Four24, T::Four24PlusA4}},
    {"3h,3d,Zz,Zz,Ah", {T::Four24, T::Four24PlusA4}, {T::FourAces, T::Four24Plus5K}},
    {"3h,3d,Zz,Zz,3c", {T::FiveOfAKind, T::Four24}, {T::Four24PlusA4, T::Four24Plus5K}},
    {"Zz,Zz,Zz,Kc,7h", {T::FourJQK, T::Four5K}, {T::FourAces, T::Straight}},
    {"Zz,8h,9h,Jh,Qh", {T::StraightFlush}, {T::RoyalFlush}},
};

TEST(VideoPokerHand, JudgesEachRuleOnTheTableOfHands) {
  engine::AutoreleasePool pool;
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.hand);
    VideoPokerHand* hand = VideoPokerHand::create(test.hand);
    // Stops at a row whose text did not parse into five cards, before its verdicts could mislead.
    ASSERT_EQ(hand->getCards().size(), 5u);
    for (T type : test.accepted) EXPECT_TRUE(hand->isType(type)) << VideoPokerHand::stringFromType(type);
    for (T type : test.rejected) EXPECT_FALSE(hand->isType(type)) << VideoPokerHand::stringFromType(type);
    // These two accept any hand in the table, even a royal flush, so a paytable listing one of
    // them has a catch-all row.
    EXPECT_TRUE(hand->isType(T::HighCard));
    EXPECT_TRUE(hand->isType(T::Incomplete));
    // Numbers outside the enum must be answered with false, on either side of its range.
    EXPECT_FALSE(hand->isType(static_cast<T>(25)));
    EXPECT_FALSE(hand->isType(static_cast<T>(-1)));
    // Compares all types at once, so a disagreement shows even on a type the row does not mention.
    EXPECT_EQ(VideoPokerHandCounts(hand->getCards()).matchingTypes(), typesByRules(*hand));
  }
}

TEST(VideoPokerHand, AnswersDoNotDependOnEarlierQuestions) {
  engine::AutoreleasePool pool;
  // The straight test leaves this ace at 1; the pair of aces must still count as jacks or better.
  VideoPokerHand* wheel = VideoPokerHand::create("Ah,2d,3c,4s,Zz");
  // The joker stands for the 5 here, which completes A-2-3-4-5 with the ace low.
  EXPECT_TRUE(wheel->isType(T::Straight));
  EXPECT_TRUE(wheel->isType(T::JacksOrBetter));
  // Puts the ace at 1 on purpose; the joker paired with it must still count as a pair of aces, not
  // of ones.
  wheel->sort(true);
  EXPECT_TRUE(wheel->isType(T::JacksOrBetter));

  for (const auto& test : kCases) {
    SCOPED_TRACE(test.hand);
    VideoPokerHand* hand = VideoPokerHand::create(test.hand);
    const uint32_t forwards = typesByRules(*hand);
    // Asks from the last type down to the first and flips the ace between low and high before each
    // question. Any answer that leans on the card order or ace value left by an earlier one makes
    // the masks differ.
    uint32_t backwards = 0;
    for (int type = kVideoPokerHandTypeCount - 1; type >= 0; --type) {
      hand->sort(type % 2 == 0);
      if (hand->isType(static_cast<T>(type))) backwards |= 1u << type;
    }
    EXPECT_EQ(forwards, backwards);
  }
}

TEST(VideoPokerHand, DeckAcesCountHigh) {
  engine::AutoreleasePool pool;
  VideoPokerHand* royal = VideoPokerHand::create();
  // The ace goes in as 1 and last, yet must complete 10 to K as the high card.
  for (int value : {10, 11, 12, 13, 1}) royal->addCard(Card::create(Suit::Clubs, value));
  EXPECT_TRUE(royal->isType(T::NaturalRoyalFlush));

  VideoPokerHand* aces = VideoPokerHand::create();
  aces->addCard(Card::create(Suit::Clubs, 1));
  aces->addCard(Card::create(Suit::Hearts, 1));
  for (int value : {3, 5, 9}) aces->addCard(Card::create(Suit::Spades, value));
  EXPECT_TRUE(aces->isType(T::JacksOrBetter));
  EXPECT_TRUE(aces->isType(T::Pair));
}

TEST(VideoPokerHand, SortsCountsAndMeasuresGaps) {
  engine::AutoreleasePool pool;
  VideoPokerHand* hand = VideoPokerHand::create("Kh,Zz,As,3d,2c");
  EXPECT_EQ(hand->numJokers(), 1);
  hand->sort(true);
  // Sorting with true writes the ace as 1 and puts it first; with false it goes back to ace and
  // follows the king. The joker stays last both ways.
  EXPECT_EQ(Card::writeList(hand->getCards()), "1s,2c,3d,Kh,Zz");
  // The nine missing ranks are 4 to 12, between the 3 and the king. With the ace high the cards
  // run 2, 3, 13, 14, and the same nine are missing.
  EXPECT_EQ(hand->computeGaps(1), 9);
  hand->sort(false);
  EXPECT_EQ(Card::writeList(hand->getCards()), "2c,3d,Kh,As,Zz");
  EXPECT_EQ(hand->computeGaps(1), 9);
  // The joker is counted under no rank and no suit: four entries for five cards. The ace is filed
  // under 14 because the last sort put it high.
  EXPECT_EQ(hand->indexRank(), (std::map<int, int>{{2, 1}, {3, 1}, {13, 1}, {14, 1}}));
  EXPECT_EQ(hand->indexSuit(), (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));

  EXPECT_EQ(VideoPokerHand::create("Qh,Qd,Zz,9s")->indexRank(), (std::map<int, int>{{9, 1}, {12, 2}}));
}

TEST(VideoPokerHand, NamesEveryType) {
  std::set<std::string> names;
  for (int type = 0; type < kVideoPokerHandTypeCount; ++type) {
    const char* name = VideoPokerHand::stringFromType(static_cast<T>(type));
    // Must stop the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(name, nullptr);
    names.insert(name);
  }
  // The set drops duplicates, so a full count means no two types share a name.
  EXPECT_EQ(names.size(), static_cast<size_t>(kVideoPokerHandTypeCount));
  EXPECT_STREQ(VideoPokerHand::stringFromType(T::FourJQK), "FOUR J,Q,K");
  EXPECT_STREQ(VideoPokerHand::stringFromType(T::Four24PlusA4), "FOUR 2-4 + A-4");
  EXPECT_STREQ(VideoPokerHand::stringFromType(static_cast<T>(25)), "INCOMPLETE");
  EXPECT_STREQ(VideoPokerHand::stringFromType(static_cast<T>(-3)), "INCOMPLETE");
}

// resultIndex gives the position of the matching entry nearest the end of the list, or -1 if none
// matches. With fours full of kings, three of a kind (index 2) and two pairs (index 1) match too,
// but the full house at index 5 wins. Paytables must therefore list their best result last.
TEST(VideoPokerHand, PaysFromTheLastResultToTheFirst) {
  engine::AutoreleasePool pool;
  const std::vector<int> jacksOrBetter = {8, 7, 6, 5, 4, 3, 2, 1, 0};
  const struct {
    const char* hand;
    int index;
  } payments[] = {
      {"Th,Jh,Qh,Kh,Ah", 8}, {"As,2s,3s,4s,5s", 7},  {"9h,9d,9s,9c,2h", 6}, {"4s,4c,4h,Kh,Kd", 5},
      {"2h,3h,4h,5h,7h", 4}, {"Th,Jd,Qh,Kc,As", 3},  {"4s,4c,4h,Kh,2d", 2}, {"4s,4c,Kh,Kd,2d", 1},
      {"Kh,Ks,Ah,4c,6s", 0}, {"9h,9d,Ah,4c,6s", -1},
  };
  for (const auto& payment : payments) {
    SCOPED_TRACE(payment.hand);
    EXPECT_EQ(VideoPokerHand::create(payment.hand)->resultIndex(jacksOrBetter), payment.index);
  }
  // A paytable that lists HIGH CARD pays every hand that reaches it; unknown types pay nothing.
  EXPECT_EQ(VideoPokerHand::create("9h,9d,Ah,4c,6s")->resultIndex({9, 8, 31}), 0);
  // With no known type in the list nothing can match, so the answer is -1, as for a losing hand.
  EXPECT_EQ(VideoPokerHand::create("9h,9d,Ah,4c,6s")->resultIndex({31, -2}), -1);
}

}  // namespace
