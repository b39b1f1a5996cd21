#include "server/tables/rummy/RummyArranger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "tests/server/rummy/RummyTestSupport.h"

using rummy_test::cards;

namespace {

// The slow and plain answer: every collection of disjoint groups of any length that the judge
// calls a meld, each scored by the judge with the rest left as single cards; for 14 cards, every
// card tried as the discard.
class ExhaustiveSearch {
 public:
  ExhaustiveSearch(const RummyJudge& judge, const RummyCards& hand) : judge_(judge), hand_(hand) {
    int n = static_cast<int>(hand.size());
    for (uint32_t mask = 1; mask < (1u << n); ++mask)
      if (std::popcount(mask) >= 3 && judge.classify(cardsOf(mask)) != RummyMeld::Invalid) melds_.push_back(mask);
  }

  int best(uint32_t usable) {
    best_ = 1 << 30;
    valid_ = false;
    chosen_.clear();
    search(usable, 0);
    return best_;
  }

 private:
  RummyCards cardsOf(uint32_t mask) const {
    RummyCards cards;
    for (int i = 0; i < static_cast<int>(hand_.size()); ++i)
      if (mask >> i & 1) cards.push_back(hand_[i]);
    return cards;
  }

  void search(uint32_t free, size_t from) {
    RummyGroups groups;
    for (uint32_t meld : chosen_) groups.push_back(cardsOf(meld));
    for (RummyCard card : cardsOf(free)) groups.push_back({card});
    RummyJudge::Verdict verdict = judge_.judge(groups);
    best_ = std::min(best_, verdict.uncappedPoints);
    valid_ = valid_ || verdict.valid;
    for (size_t i = from; i < melds_.size(); ++i) {
      if ((melds_[i] & ~free) != 0) continue;
      chosen_.push_back(melds_[i]);
      search(free & ~melds_[i], i + 1);
      chosen_.pop_back();
    }
  }

  const RummyJudge& judge_;
  RummyCards hand_;
  std::vector<uint32_t> melds_;
  std::vector<uint32_t> chosen_;
  int best_ = 0;
  bool valid_ = false;

 public:
  // Whether the last best() met a valid declaration.
  bool valid() const { return valid_; }
};

struct Exhaustive {
  int points = 1 << 30;
  bool valid = false;
};

Exhaustive exhaustiveBest(const RummyJudge& judge, const RummyCards& hand) {
  ExhaustiveSearch search(judge, hand);
  uint32_t all = (1u << hand.size()) - 1;
  Exhaustive best;
  for (size_t discard = 0; discard < hand.size(); ++discard) {
    uint32_t usable = hand.size() == 13 ? all : all & ~(1u << discard);
    best.points = std::min(best.points, search.best(usable));
    best.valid = best.valid || search.valid();
    if (hand.size() == 13) break;
  }
  return best;
}

// What the search returns must be what it claims: the hand's cards, the judge's points.
void expectConsistent(const RummyJudge& judge, const RummyCards& hand, const RummyArranger::Arrangement& found) {
  RummyCards used;
  for (const RummyCards& group : found.groups()) used.insert(used.end(), group.begin(), group.end());
  if (found.discard) used.push_back(*found.discard);
  auto order = [](RummyCard a, RummyCard b) { return a.code() < b.code(); };
  RummyCards sortedHand = hand;
  std::sort(sortedHand.begin(), sortedHand.end(), order);
  std::sort(used.begin(), used.end(), order);
  ASSERT_EQ(used, sortedHand);
  EXPECT_EQ(found.discard.has_value(), hand.size() == 14);
  RummyGroups scored = found.melds;
  for (RummyCard card : found.ungrouped) scored.push_back({card});
  RummyJudge::Verdict verdict = judge.judge(scored);
  EXPECT_EQ(verdict.uncappedPoints, found.points);
  EXPECT_EQ(verdict.valid, found.valid);
}

TEST(RummyArranger, AgreesWithAnExhaustiveSearchOnRandomHands) {
  std::mt19937 random(2026);
  for (int round = 0; round < 400; ++round) {
    int size = round % 4 == 3 ? 14 : 13;
    // Half the hands come from two suits only, where melds crowd and overlap.
    RummyCards hand = rummy_test::randomHand(random, size, round % 2 ? 2 : 4);
    RummyJudge judge(1 + static_cast<int>(random() % 13));
    RummyArranger::Arrangement found = RummyArranger(judge).best(hand);
    Exhaustive expected = exhaustiveBest(judge, hand);
    ASSERT_EQ(found.points, expected.points) << writeRummyCards(hand) << " wild " << judge.wildRank();
    EXPECT_EQ(found.valid, expected.valid) << writeRummyCards(hand) << " wild " << judge.wildRank();
    expectConsistent(judge, hand, found);
  }
}

// A wild card scores nothing wherever it lies, yet left out of the groups it spoils the declaration.
TEST(RummyArranger, GroupsAWildCardThatCostsNothingLoose) {
  RummyJudge judge(5);
  for (const char* text : {"2s,2s,6s,3s,3s,4s,As,Ah,4s,5c,Ad,6h,6d", "2s,2s,6s,3s,3s,4s,As,Ah,4s,5c,Ad,6h,6d,Kc",
                           "Ah,2h,3h,7s,8s,9s,Kd,Kc,Ks,4d,4c,4h,Zz"}) {
    RummyArranger::Arrangement found = RummyArranger(judge).best(cards(text));
    EXPECT_EQ(found.points, 0) << text;
    EXPECT_TRUE(found.valid) << text;
    EXPECT_TRUE(found.ungrouped.empty()) << text;
  }
}

TEST(RummyArranger, FindsTheDeclarationAndTheCardToDiscard) {
  RummyJudge judge(9);
  // The 14th card, the king of clubs, is the only one that fits nowhere.
  RummyCards hand = cards("Ah,2h,3h,5s,6s,9d,8s,Td,Tc,Th,Jd,Jc,Js,Kc");
  RummyArranger::Arrangement found = RummyArranger(judge).best(hand);
  EXPECT_TRUE(found.valid);
  EXPECT_EQ(found.points, 0);
  EXPECT_EQ(found.discard, RummyCard::parse("Kc"));
  EXPECT_TRUE(judge.judge(found.groups()).valid);
}

TEST(RummyArranger, ScoresHandsWithoutTheRunsTheRulesAskFor) {
  RummyJudge judge(2);
  // Sets only: no pure run, every card counts.
  RummyCards sets = cards("Kh,Ks,Kd,9h,9s,9d,6h,6s,6d,3h,3s,3d,Ac");
  EXPECT_EQ(RummyArranger(judge).best(sets).points, 94);
  // One pure run and sets: only the run is spared.
  RummyCards oneRun = cards("3s,4s,5s,Kh,Kc,Kd,9h,9c,9d,6h,6c,6d,Ac");
  RummyArranger::Arrangement found = RummyArranger(judge).best(oneRun);
  EXPECT_EQ(found.points, 85);
  ASSERT_EQ(found.melds.size(), 1u);
  EXPECT_EQ(judge.classify(found.melds[0]), RummyMeld::PureRun);
}

}  // namespace
