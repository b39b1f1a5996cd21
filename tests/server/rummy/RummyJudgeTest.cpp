#include "server/tables/rummy/RummyJudge.h"

#include <gtest/gtest.h>

#include "tests/server/rummy/RummyTestSupport.h"

using rummy_test::cards;
using rummy_test::groups;

namespace {

struct GroupCase {
  const char* group;
  int wildRank;
  RummyMeld meld;
};

TEST(RummyJudge, ClassifiesGroups) {
  const GroupCase cases[] = {
      {"Ah,2h,3h", 5, RummyMeld::PureRun},  // ace low
      {"Qs,Ks,As", 5, RummyMeld::PureRun},  // ace high
      {"Ks,As,2s", 5, RummyMeld::Invalid},  // no wrap
      {"Ks,As,2s", 2, RummyMeld::Run},      // the deuce is wild and fills before the king
      {"9d,Td,Jd,Qd,Kd,Ad", 5, RummyMeld::PureRun},
      {"4c,5c,6c", 5, RummyMeld::PureRun},  // a wild card at its own place is natural
      {"4c,Zz,6c", 9, RummyMeld::Run},      // one printed joker
      {"4c,9h,9s,7c", 9, RummyMeld::Run},   // two wild nines fill 5 and 6
      {"4c,Zz,Zz,5c", 9, RummyMeld::Run},
      {"4c,Zz,8c", 9, RummyMeld::Invalid},  // a gap of three with one wild card
      {"4c,4c,5c", 9, RummyMeld::Invalid},  // the same card twice is no run
      {"4c,5h,6c", 9, RummyMeld::Invalid},
      {"7h,7s,7d", 2, RummyMeld::Set},
      {"7h,7s,7d,7c", 2, RummyMeld::Set},
      {"7h,7s,Zz", 2, RummyMeld::Set},
      {"7h,7s,7h", 2, RummyMeld::Invalid},        // two hearts
      {"7h,7s,7d,7c,Zz", 2, RummyMeld::Invalid},  // five cards are no set
      {"7h,8s,Zz", 2, RummyMeld::Invalid},
      {"Zz,Zz,3s", 3, RummyMeld::Run},  // all wild
      {"7h,7s", 2, RummyMeld::Invalid},
      {"Ah,2h,3h,4h,5h,6h,7h,8h,9h,Th,Jh,Qh,Kh", 5, RummyMeld::PureRun},
      {"Ah,2h,3h,4h,5h,6h,7h,8h,9h,Th,Jh,Qh,Kh,Zz", 5, RummyMeld::Invalid},  // 14 places
  };
  for (const GroupCase& c : cases) {
    RummyJudge judge(c.wildRank);
    EXPECT_EQ(judge.classify(cards(c.group)), c.meld) << c.group << " wild " << c.wildRank;
  }
}

struct DeclarationCase {
  const char* hand;
  bool valid;
  int points;
  const char* tags;
};

TEST(RummyJudge, JudgesDeclarationsAndCountsALosersPoints) {
  const DeclarationCase cases[] = {
      // 13 cards in 4 groups, a pure run, a run with a wild card, two sets.
      {"Ah,2h,3h:5s,6s,Zz,8s:9d,9c,9h:Kd,Kc,Ks", true, 0, "pure_run:run:set:set"},
      // Two pure runs and nothing else.
      {"Ah,2h,3h,4h,5h,6h,7h:9c,Tc,Jc,Qc,Kc,Ac", true, 0, "pure_run:pure_run"},
      // No pure run: every card counts, the wild ones 0 (3+5+6 + 27 + 30 + 4 = 75).
      {"3h,Zz,5h:6s,7s,Zz:9d,9c,9h:Kd,Kc,Ks,4c", false, 75, "run:run:set:invalid"},
      // A pure run and no second run: only the pure run is spared (27 + 30 + 2+3+4+5 = 71).
      {"Ah,2h,3h:9d,9c,9h:Kd,Kc,Ks:2s,3c,4d,5c", false, 71, "pure_run:set:set:invalid"},
      // A pure run and a second run: only the ungrouped cards count (2 + 5 + 8 + 10 = 25).
      {"Ah,2h,3h:4s,5s,6s:9d,9c,Zz:2c,5d,8h,Kc", false, 25, "pure_run:pure_run:set:invalid"},
      // Valid melds but 12 cards.
      {"Ah,2h,3h:5s,6s,7s:9d,9c,9h:Kd,Kc,Ks", false, 0, "pure_run:pure_run:set:set"},
      // One run made with a wild card and sets: no pure run.
      {"4d,5d,Zz:8c,8h,8s:Jd,Jc,Jh:Qd,Qc,Qh,Qs", false, 80, "run:set:set:set"},
  };
  RummyJudge judge(7);
  for (const DeclarationCase& c : cases) {
    RummyJudge::Verdict verdict = judge.judge(groups(c.hand));
    std::string tags;
    for (RummyMeld meld : verdict.melds) tags += (tags.empty() ? "" : ":") + std::string(rummyTag(meld));
    EXPECT_EQ(verdict.valid, c.valid) << c.hand;
    EXPECT_EQ(verdict.points, c.points) << c.hand;
    EXPECT_EQ(tags, c.tags) << c.hand;
  }
}

TEST(RummyJudge, CardPointsAndTheCap) {
  RummyJudge judge(4);
  EXPECT_EQ(judge.points(cards("As,Ks,Qs,Js,Ts,9s,2s,4d,Zz")), 10 * 5 + 9 + 2 + 0 + 0);
  // 13 picture cards in no meld: 130, capped at 80, the uncapped sum kept.
  RummyJudge::Verdict verdict = judge.judge(groups("Ks,Kh:Qs,Qh:Js,Jh:Ad,Ac:Td,Tc:Kd,Qd,Jc"));
  EXPECT_EQ(verdict.points, 80);
  EXPECT_EQ(verdict.uncappedPoints, 130);
  // A printed joker cut as the wild card makes the aces wild.
  EXPECT_EQ(RummyJudge::forCutCard(RummyCard::joker()).wildRank(), 1);
  EXPECT_EQ(RummyJudge::forCutCard(RummyCard::of(9, 2)).wildRank(), 9);
}

TEST(RummyCard, NotationRoundTripsAndRefusesWhatIsNoCard) {
  EXPECT_EQ(writeRummyGroups(groups("Ah,Td,Zz:Kc")), "Ah,Td,Zz:Kc");
  for (const char* bad : {"Ah,", "Ah::Kc", "Xh", "A", "Ahh", "Ah,1s", ":Ah", "Zh"})
    EXPECT_FALSE(parseRummyGroups(bad).has_value()) << bad;
  EXPECT_TRUE(parseRummyGroups("")->empty());
}

}  // namespace
