/*
 * Lets bots decide in real rounds and checks both that their packets are legal and that their
 * choices fit their cards. A decision runs from Bot::viewOf, which takes what one seat can know of
 * the round, through Bot::decide, which gives a packet or nothing, to Round::act, which gives a
 * refusal or nothing. A round moves on only through act and expire, with the time passed in, so a
 * test has to call expire when no seat has anything to do. The random generators have fixed seeds,
 * which makes each run repeat the last.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "server/tables/teenpatti/Bot.h"
#include "server/tables/teenpatti/HandStrength.h"
#include "server/tables/teenpatti/Round.h"

namespace quorvin::server::teenpatti {
namespace {

using com::quorvinlabs::TeenpattiPacket;

// Whole rounds of bots in every variant: every packet a bot sends is accepted, every round ends,
// and the chips that come out of the pot are exactly those that went in, never more than a player
// brought.
TEST(BotTest, BotsPlayWholeRoundsOfEveryVariantWithinTheRules) {
  std::mt19937_64 random(2026);
  std::map<TeenpattiPacket::Command, int> commands;
  for (int v = 0; v < kVariantCount; ++v) {
    for (int game = 0; game < 150; ++game) {
      Round::Rules rules{.variant = static_cast<Variant>(v), .boot = 100, .potLimit = 1024 * 100};
      std::vector<Round::Entrant> seated;
      // Tables of 2 to 5 players in turn, with the round's third argument moving around the seats.
      const int players = 2 + game % 4;
      // From 100 to 30100 chips: everyone can pay the boot, but many are too poor to stay in to
      // the end, which brings the all-in cases into play.
      for (int seat = 0; seat < players; ++seat)
        seated.push_back({seat, 100 + std::uniform_int_distribution<uint64_t>(0, 30000)(random)});
      Round round(rules, seated, game % players);
      Round::Outbox out;
      double now = 0;
      ASSERT_TRUE(round.start(Deck::shuffled(rules.variant, random), now, out));
      for (int step = 0; step < 2000 && !round.over(); ++step) {
        bool acted = false;
        // Every seat is asked, not just the one whose turn it is, since a bot may also have to
        // answer a sideshow. The view is taken anew for each seat, because the move before it may
        // have changed the round.
        for (const Round::Entrant& e : seated) {
          if (const auto packet = Bot::decide(Bot::viewOf(round, e.seat), random)) {
            const auto refusal = round.act(e.seat, *packet, now, out);
            ASSERT_FALSE(refusal) << *refusal << " variant " << v << " " << TeenpattiPacket::Command_Name(packet->command());
            ++commands[packet->command()];
            acted = true;
          }
        }
        // Nobody had a move, so the round is waiting for its clock. The time jumps to the
        // deadline; without that the loop would run through its 2000 steps to no purpose.
        if (!acted) {
          now = round.deadline();
          round.expire(now, out);
        }
      }
      ASSERT_TRUE(round.over()) << "variant " << v;
      uint64_t in = 0, outOfPot = 0;
      for (const auto& s : round.settlements()) {
        in += s.staked;
        outOfPot += s.won;
        for (const auto& e : seated) {
          if (e.seat == s.seat) {
            ASSERT_LE(s.staked, e.chips);
          }
        }
      }
      ASSERT_EQ(in, outOfPot);
    }
  }
  // The strategy uses every choice the game offers.
  for (auto c : {TeenpattiPacket::SEEN, TeenpattiPacket::FOLD, TeenpattiPacket::BET, TeenpattiPacket::ALL_IN,
                 TeenpattiPacket::SHOW, TeenpattiPacket::SIDESHOW, TeenpattiPacket::SIDESHOW_ACCEPT,
                 TeenpattiPacket::SIDESHOW_DECLINE})
    EXPECT_GT(commands[c], 0) << TeenpattiPacket::Command_Name(c);
}

TEST(BotTest, StrengthIsTheShareOfHandsBeaten) {
  const HandEvaluator classic(Variant::Classic), muflis(Variant::Muflis);
  const Hand aces = {*Card::parse("Ah"), *Card::parse("As"), *Card::parse("Ad")};
  const Hand worst = {*Card::parse("5h"), *Card::parse("3s"), *Card::parse("2d")};
  // Four trails of aces tie at the top; sixty mixed 5-3-2 hands at the bottom.
  EXPECT_DOUBLE_EQ(HandStrength::of(classic, 0, aces), (22096 + 2) / 22100.0);
  // Of the 22100 three-card hands, those beaten count whole and those tied, the hand itself
  // included, count half. The 60 lowest hands beat none, giving 60 / 2 = 30; the aces beat 22096
  // and add 4 / 2 = 2. Muflis turns the order round, so there the low hand beats 22100 - 60 =
  // 22040.
  EXPECT_DOUBLE_EQ(HandStrength::of(classic, 0, worst), 30 / 22100.0);
  EXPECT_DOUBLE_EQ(HandStrength::of(muflis, 0, aces), 2 / 22100.0);
  EXPECT_DOUBLE_EQ(HandStrength::of(muflis, 0, worst), (22040 + 30) / 22100.0);
}

TeenpattiPacket seen() {
  TeenpattiPacket p;
  p.set_command(TeenpattiPacket::SEEN);
  return p;
}

std::vector<Card> deal(std::initializer_list<const char*> texts) {
  std::vector<Card> cards;
  // parse is dereferenced unchecked, so the texts must be valid cards.
  for (const char* t : texts) cards.push_back(*Card::parse(t));
  return cards;
}

TEST(BotTest, AStrongSeenHandAsksForTheShowAndAWeakOneDeclinesASideshow) {
  std::mt19937_64 random(5);
  const Round::Rules rules{.boot = 100};
  Round::Outbox out;
  Round twoLeft(rules, {{0, 1000}, {1, 1000}}, 1);
  // The first three cards of the stacked deck are seat 0's, here three aces.
  ASSERT_TRUE(twoLeft.start(Deck::stacked(deal({"Ah", "As", "Ad", "2c", "7d", "9h"})), 0, out));
  // Ends the wait after the start, so that seat 0 may move.
  twoLeft.expire(2, out);
  // The bot has to have looked at its cards before it can judge them.
  ASSERT_FALSE(twoLeft.act(0, seen(), 2, out));
  auto play = Bot::decide(Bot::viewOf(twoLeft, 0), random);
  ASSERT_TRUE(play);
  EXPECT_EQ(play->command(), TeenpattiPacket::SHOW);

  // Seat 1 asks seat 0, whose 5-3-2 is the worst hand there is.
  Round three(rules, {{0, 1000}, {1, 1000}, {2, 1000}}, 2);
  ASSERT_TRUE(three.start(Deck::stacked(deal({"5h", "3s", "2d", "Kc", "Kd", "9h", "4c", "8d", "Jh"})), 0, out));
  three.expire(2, out);
  ASSERT_FALSE(three.act(0, seen(), 2, out));
  TeenpattiPacket bet;
  bet.set_command(TeenpattiPacket::BET);
  // Twice the boot, as seat 0 bets after looking at its cards. The bet passes the turn to seat 1.
  bet.set_bet(200);
  ASSERT_FALSE(three.act(0, bet, 2, out));
  ASSERT_FALSE(three.act(1, seen(), 2, out));
  TeenpattiPacket sideshow;
  sideshow.set_command(TeenpattiPacket::SIDESHOW);
  sideshow.set_bet(200);
  // Both seats have looked by now. Seat 1's request leaves the answer to seat 0, which therefore
  // has a decision to make outside its own turn.
  ASSERT_FALSE(three.act(1, sideshow, 2, out));
  play = Bot::decide(Bot::viewOf(three, 0), random);
  ASSERT_TRUE(play);
  EXPECT_EQ(play->command(), TeenpattiPacket::SIDESHOW_DECLINE);
  EXPECT_FALSE(Bot::decide(Bot::viewOf(three, 2), random));  // neither his turn nor asked
}

}  // namespace
}  // namespace quorvin::server::teenpatti
