#include "server/tables/rummy/RummyBot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/server/rummy/RummyTestSupport.h"

using rummy_test::cards;

namespace {

TEST(RummyBot, TakesTheOpenCardOnlyWhenItLowersItsPoints) {
  RummyJudge judge(9);
  RummyBot bot(judge);
  // Three hearts in sequence wait for the fourth; the king of clubs fits nowhere.
  const RummyCards hand = cards("4h,5h,6h,2s,3s,Jd,Jc,Qd,8c,8d,Ac,Ks,Td");
  EXPECT_TRUE(bot.shouldTakePile(hand, *RummyCard::parse("4s")));   // 2-3-4 of spades
  EXPECT_FALSE(bot.shouldTakePile(hand, *RummyCard::parse("Kc")));  // put straight back down
}

TEST(RummyBot, DropsOnlyAHopelessHand) {
  RummyJudge judge(9);
  RummyBot bot(judge);
  EXPECT_TRUE(bot.shouldDrop(cards("2h,5h,8h,Js,3s,6d,Qd,Tc,4c,7c,Ac,Kd,Ks")));
  EXPECT_FALSE(bot.shouldDrop(cards("2h,5h,8h,Js,3s,6d,Qd,Tc,4c,7c,Ac,Kd,9s"))) << "a wild nine";
  EXPECT_FALSE(bot.shouldDrop(cards("2h,3h,4h,Js,3s,6d,Qd,Tc,4c,7c,Ac,Kd,Ks"))) << "a pure run";
}

TEST(RummyBot, DeclaresAValidHandAndPutsDownTheCardLeftOver) {
  RummyJudge judge(9);
  RummyBot bot(judge);
  const RummyBot::Play play = bot.play(cards("Ah,2h,3h,5s,6s,9d,8s,Td,Tc,Th,Jd,Jc,Js,Kc"));
  EXPECT_TRUE(play.declare);
  EXPECT_EQ(play.discard, *RummyCard::parse("Kc"));
  RummyCards rest = cards("Ah,2h,3h,5s,6s,9d,8s,Td,Tc,Th,Jd,Jc,Js");
  EXPECT_TRUE(judge.judge(bot.arrange(rest)).valid);
  // Not yet valid (one run only, so the sets spare nothing): it puts down one of the cards worth
  // 10 outside its pure run and plays on.
  const RummyBot::Play on = bot.play(cards("Ah,2h,3h,5s,6s,2d,8s,Td,Tc,Th,Jd,Jc,Js,Kc"));
  EXPECT_FALSE(on.declare);
  EXPECT_EQ(judge.points(on.discard), 10);
  EXPECT_NE(on.discard, *RummyCard::parse("Ah")) << "the ace of the pure run is worth 10 too, and stays";
}

// One card short of a declaration: the bot takes the open card that completes it and declares.
// In the second hand every card is grouped but a loose wild five that costs nothing; it declares
// with the wild in a run rather than play on at 0 points.
TEST(RummyBot, CompletesANearValidHandAndDeclaresIt) {
  struct Case {
    int wildRank;
    const char* hand;
    const char* open;
  } cases[] = {
      {9, "Ah,2h,3h,5s,6s,7s,Td,Tc,Th,Jd,Jc,Js,Kc", "4h"},
      {5, "2s,2s,6s,3s,3s,4s,As,Ah,4s,5c,Ad,6h,6d", "Kd"},
      {8, "3h,Qh,Ah,7s,As,8c,3s,2s,7d,Qd,Qs,2h,7h", "9d"},
  };
  for (const Case& c : cases) {
    RummyJudge judge(c.wildRank);
    RummyBot bot(judge);
    RummyCards hand = cards(c.hand);
    RummyCard open = *RummyCard::parse(c.open);
    hand.push_back(open);
    const RummyBot::Play play = bot.play(hand);
    EXPECT_TRUE(play.declare) << c.hand;
    hand.erase(std::find(hand.begin(), hand.end(), play.discard));
    EXPECT_TRUE(judge.judge(bot.arrange(hand)).valid) << c.hand;
  }
  RummyJudge judge(9);
  EXPECT_TRUE(RummyBot(judge).shouldTakePile(cards(cases[0].hand), *RummyCard::parse("4h")));
}

}  // namespace
