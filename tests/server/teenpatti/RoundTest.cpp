/*
 * Plays whole rounds of Round against a stacked deck and a clock the test moves by hand, so that
 * each packet, deadline and payout can be foretold. A test seats its players with startRound, lets
 * the opening pause run out with expire, then sends commands through accept, or through send where
 * a refusal is expected. Round answers into out_, which sent and lastSent search by command and by
 * addressee. The clock, the rules and out_ outlive a single round within a test, so one that
 * starts several rounds clears out_ between them. Payouts are read from the settlements once the
 * round is over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "server/tables/teenpatti/Round.h"

namespace quorvin::server::teenpatti {
namespace {

using com::quorvinlabs::TeenpattiPacket;

// Steps three characters at a time, two for the card and one for the comma. An empty list gives no
// cards, which is how a round without a hukam card is set up.
std::vector<Card> cards(const std::string& list) {
  std::vector<Card> result;
  for (size_t i = 0; i + 1 < list.size(); i += 3) result.push_back(*Card::parse(list.substr(i, 2)));
  return result;
}

// A round at a table whose deck deals the hands given, one per player in seat order.
class RoundTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kBoot = 100;

  // The rules go to the Round here, so a test that wants another pot limit must set it first. An
  // entrant who cannot pay the boot gets no cards and must have no entry in hands, or the later
  // hands would shift by a seat.
  void startRound(const std::vector<Round::Entrant>& seated, int dealer, const std::vector<std::string>& hands,
                  Variant variant = Variant::Classic, const std::string& hukam = "") {
    rules_.variant = variant;
    round_ = std::make_unique<Round>(rules_, seated, dealer);
    // The hukam card is drawn before the hands, so it has to lie at the front of the deck.
    std::vector<Card> deck = cards(hukam);
    for (const std::string& h : hands) {
      const std::vector<Card> dealt = cards(h);
      deck.insert(deck.end(), dealt.begin(), dealt.end());
    }
    ASSERT_TRUE(round_->start(Deck::stacked(deck), now_, out_));
  }
  // Lets the clock run to the round's deadline.
  void expire() {
    // Ends whatever the round is waiting for: the opening pause, a turn, a sideshow request or the
    // pause after its result. Reading the deadline first spares the tests from knowing each
    // length.
    now_ = round_->deadline();
    round_->expire(now_, out_);
  }
  // Returns the reason for a refusal, or nothing when the command was accepted. A bet of 0 leaves
  // the field unset.
  std::optional<std::string> send(int seat, TeenpattiPacket::Command command, uint64_t bet = 0) {
    TeenpattiPacket p;
    p.set_command(command);
    if (bet) p.set_bet(bet);
    return round_->act(seat, p, now_, out_);
  }
  // A refusal fails the test but leaves only this helper, so the lines after the call still run.
  void accept(int seat, TeenpattiPacket::Command command, uint64_t bet = 0) {
    const auto refusal = send(seat, command, bet);
    ASSERT_FALSE(refusal) << *refusal;
  }
  // The packets of one command sent so far, to the seat given or to everyone.
  std::vector<TeenpattiPacket> sent(TeenpattiPacket::Command command, int to = Round::kEveryone) const {
    // The addressee must match exactly: a packet meant for one seat does not count as sent to
    // everyone, nor the other way round.
    std::vector<TeenpattiPacket> found;
    for (const auto& o : out_)
      if (o.packet.command() == command && o.seat == to) found.push_back(o.packet);
    return found;
  }
  // Hands back an empty packet when nothing matches, so the failure is reported without reading
  // the back of an empty list.
  TeenpattiPacket lastSent(TeenpattiPacket::Command command, int to = Round::kEveryone) const {
    const auto found = sent(command, to);
    EXPECT_FALSE(found.empty()) << "no " << TeenpattiPacket::Command_Name(command);
    return found.empty() ? TeenpattiPacket() : found.back();
  }
  // -1 means the seat has no settlement, which keeps it apart from a player who won 0.
  int64_t won(int seat) const {
    for (const auto& s : round_->settlements())
      if (s.seat == seat) return static_cast<int64_t>(s.won);
    return -1;
  }
  // The stakes of packed players have to be among the settlements too, or their sum would fall
  // short of the pot.
  void expectChipsConserved() const {
    uint64_t staked = 0, paid = 0;
    for (const auto& s : round_->settlements()) staked += s.staked, paid += s.won;
    EXPECT_EQ(staked, paid);
    EXPECT_EQ(staked, round_->pot());
  }

  // A limit of 1,024 boots is far above what these rounds reach, so a show is forced only where a
  // test lowers it.
  Round::Rules rules_{.boot = kBoot, .potLimit = 1024 * kBoot, .turnSeconds = 20};
  std::unique_ptr<Round> round_;
  Round::Outbox out_;
  double now_ = 1000;
};

TEST_F(RoundTest, StartTakesTheBootDealsAndGivesTheFirstTurnToTheDealersLeft) {
  // Seat 3 holds 50, less than the boot of 100, so there are four entrants but only three hands.
  startRound({{0, 1000}, {2, 1000}, {3, 50}, {4, 1000}}, 2, {"As,Kd,7c", "2h,2s,9d", "Qc,Jc,Tc"});
  const TeenpattiPacket round = lastSent(TeenpattiPacket::NEW_ROUND);
  EXPECT_EQ(round.stake(), kBoot);
  EXPECT_EQ(round.dealer(), 2);
  EXPECT_FALSE(round.round_in_progress());
  EXPECT_FALSE(round.has_hukam());
  ASSERT_EQ(round.status_size(), 4);
  // The player who could not pay is still listed, marked as not playing.
  for (const auto& status : round.status()) EXPECT_EQ(status.playing(), status.seat() != 3) << status.seat();
  // Each player alone is told his cards.
  EXPECT_EQ(lastSent(TeenpattiPacket::HAND, 0).hand(), "As,Kd,7c");
  EXPECT_EQ(lastSent(TeenpattiPacket::HAND, 2).hand(), "2h,2s,9d");
  EXPECT_EQ(lastSent(TeenpattiPacket::HAND, 4).hand(), "Qc,Jc,Tc");
  EXPECT_TRUE(sent(TeenpattiPacket::HAND, 3).empty());
  EXPECT_TRUE(sent(TeenpattiPacket::HAND).empty());
  EXPECT_EQ(round_->pot(), 3 * kBoot);
  EXPECT_EQ(round_->chips(0), 900u);

  EXPECT_TRUE(sent(TeenpattiPacket::TURN).empty());
  // The first turn waits two seconds after the deal, and the deadline covers that wait first.
  EXPECT_EQ(round_->deadline(), now_ + 2);
  expire();
  const TeenpattiPacket turn = lastSent(TeenpattiPacket::TURN);
  // Left of dealer 2 comes seat 3, which is not playing, so the turn falls to seat 4.
  EXPECT_EQ(turn.seat(), 4);
  EXPECT_EQ(turn.stake(), kBoot);
  EXPECT_EQ(turn.duration(), 20);
  EXPECT_EQ(turn.start(), 0);
  EXPECT_FALSE(turn.allow_show());
  EXPECT_FALSE(turn.allow_sideshow());  // nobody has seen yet
}

TEST_F(RoundTest, HukamIsDrawnFirstAndMakesItsRankWild) {
  startRound({{0, 1000}, {1, 1000}}, 1, {"5s,9s,9d", "Ah,Ad,Kc"}, Variant::Hukam, "5h");
  EXPECT_EQ(lastSent(TeenpattiPacket::NEW_ROUND).hukam(), "5h");
  expire();
  // A show costs twice the stake even for a blind player, here 200.
  accept(0, TeenpattiPacket::SHOW, 2 * kBoot);
  const TeenpattiPacket result = lastSent(TeenpattiPacket::RESULT);
  ASSERT_EQ(result.result_size(), 2);
  EXPECT_EQ(result.result(0).type(), "TRAIL");  // 9-9 and a wild five
  // Two boots of 100 and the 200 paid for the show. Without the wild five, 9-9-5 would lose to the
  // aces.
  EXPECT_EQ(result.result(0).winning(), 2 * kBoot + 2 * kBoot);
  EXPECT_EQ(result.result(1).type(), "PAIR");
}

TEST_F(RoundTest, BetsFollowTheStakeRulesAndRefusalsChangeNothing) {
  // The boot leaves 900, 900 and 230 chips; seat 2 is kept short for the all-in checks at the end.
  startRound({{0, 1000}, {1, 1000}, {2, 330}}, 2, {"As,Kd,7c", "2h,2s,9d", "Qc,Jc,Tc"});
  expire();  // seat 0's turn, stake 100

  struct Refused {
    int seat;
    TeenpattiPacket::Command command;
    uint64_t bet;
  };
  // In turn: below the stake, above the blind limit, an all-in that is not all of his 900, out of
  // turn, a show among three, a sideshow by a blind player, and a command that is not a player's
  // to send.
  for (const Refused& r : std::initializer_list<Refused>{{0, TeenpattiPacket::BET, 99},
                                                        {0, TeenpattiPacket::BET, 201},  // blind: up to 2 x stake
                                                        {0, TeenpattiPacket::ALL_IN, 200},
                                                        {1, TeenpattiPacket::BET, 100},  // not his turn
                                                        {0, TeenpattiPacket::SHOW, 200},  // three players
                                                        {0, TeenpattiPacket::SIDESHOW, 200},
                                                        {0, TeenpattiPacket::TURN, 0}}) {
    // Emptied before each try, so that the size below counts only what this refusal sent.
    out_.clear();
    EXPECT_TRUE(send(r.seat, r.command, r.bet)) << TeenpattiPacket::Command_Name(r.command) << " " << r.bet;
    EXPECT_EQ(round_->pot(), 300u);
    EXPECT_EQ(round_->stake(), kBoot);
    // The player whose turn it is is told his turn again; nobody else hears anything.
    ASSERT_EQ(out_.size(), r.seat == 0 ? 1u : 0u);
    if (r.seat == 0) {
      EXPECT_EQ(out_[0].seat, 0);
    }
  }

  accept(0, TeenpattiPacket::BET, 150);  // blind: the stake becomes the bet
  EXPECT_EQ(lastSent(TeenpattiPacket::BET).bet(), 150u);
  EXPECT_EQ(lastSent(TeenpattiPacket::TURN).stake(), 150u);
  accept(1, TeenpattiPacket::SEEN);  // seeing is no turn: seat 1 still plays
  // The stake is 150, so a seen player owes twice to four times that; 500 halves to a new stake of
  // 250.
  accept(1, TeenpattiPacket::BET, 500);  // seen: 300..600, and the stake is half the bet
  EXPECT_EQ(round_->stake(), 250u);
  // Seat 2 holds 230 after the boot: below the lowest chaal (250) all-in is his only bet.
  EXPECT_TRUE(send(2, TeenpattiPacket::BET, 230));
  // An all-in has to name exactly what he holds: 229 of 230 is refused.
  EXPECT_TRUE(send(2, TeenpattiPacket::ALL_IN, 229));
  accept(2, TeenpattiPacket::ALL_IN, 230);
  EXPECT_EQ(lastSent(TeenpattiPacket::ALL_IN).bet(), 230u);
  EXPECT_EQ(round_->stake(), 250u);  // short of the lowest chaal: the stake stays
  EXPECT_EQ(lastSent(TeenpattiPacket::TURN).seat(), 0);  // the all-in player gets no more turns
  EXPECT_TRUE(send(0, TeenpattiPacket::BET, 5000));  // more than he holds
}

TEST_F(RoundTest, APlayerWhoTimesOutPacksAndTheLastOneLeftTakesThePot) {
  startRound({{0, 1000}, {1, 1000}, {2, 1000}}, 0, {"As,Kd,7c", "2h,2s,9d", "Qc,Jc,Tc"});
  expire();
  accept(1, TeenpattiPacket::BET, 100);
  // This deadline belongs to seat 2's turn, so running it out packs him as if he had folded.
  expire();  // seat 2 does nothing
  EXPECT_EQ(lastSent(TeenpattiPacket::FOLD).seat(), 2);
  EXPECT_EQ(lastSent(TeenpattiPacket::TURN).seat(), 0);
  EXPECT_TRUE(lastSent(TeenpattiPacket::TURN).allow_show());
  accept(0, TeenpattiPacket::FOLD);
  ASSERT_TRUE(round_->over());
  const TeenpattiPacket result = lastSent(TeenpattiPacket::RESULT);
  ASSERT_EQ(result.result_size(), 1);
  EXPECT_EQ(result.result(0).seat(), 1);
  // Three boots and the one bet of 100.
  EXPECT_EQ(result.result(0).winning(), 400);
  EXPECT_FALSE(result.result(0).has_hand());  // an uncontested hand stays hidden
  EXPECT_EQ(won(1), 400);
  expectChipsConserved();
  EXPECT_TRUE(send(1, TeenpattiPacket::BET, 100));  // nothing after the result
}

TEST_F(RoundTest, AShowComparesTheTwoHandsAndTheAskerLosesATie) {
  // first is the hand of seat 0 and second that of seat 1, and winner is a seat. The cases are a
  // win for the asker, a tie and a loss.
  struct Case {
    std::string first, second;
    int winner;
  };
  // Seat 1 asks for the show.
  for (const Case& c : {Case{"Ah,Kh,Qh", "2c,2d,2s", 1}, Case{"Kh,Qd,9c", "Ks,Qc,9d", 0},
                        Case{"Ks,Kd,3c", "Qh,Qd,Ac", 0}}) {
    // startRound keeps the packets of the round before, which lastSent could otherwise find.
    out_.clear();
    startRound({{0, 1000}, {1, 1000}}, 1, {c.first, c.second});
    expire();
    accept(0, TeenpattiPacket::SEEN);
    accept(0, TeenpattiPacket::BET, 300);  // the stake becomes 150
    EXPECT_TRUE(send(1, TeenpattiPacket::SHOW, 200));
    // Seat 1 is still blind, yet the price is 300 and not the 150 of a blind bet.
    accept(1, TeenpattiPacket::SHOW, 300);  // a show costs twice the stake
    EXPECT_EQ(lastSent(TeenpattiPacket::SHOW).bet(), 300u);
    const TeenpattiPacket result = lastSent(TeenpattiPacket::RESULT);
    ASSERT_EQ(result.result_size(), 2);
    EXPECT_EQ(result.result(0).hand(), c.first);
    EXPECT_EQ(result.result(1).hand(), c.second);
    // Two boots, the bet of 300 and the show of 300 make 800. The results stand in seat order, so
    // the seat serves as the index.
    EXPECT_EQ(result.result(c.winner).winning(), 800);
    EXPECT_EQ(result.result(1 - c.winner).winning(), 0);
    expectChipsConserved();
  }
}

class SideshowTest : public RoundTest {
 protected:
  // Seats 0, 1, 2 (dealer 2); seat 0 and seat 1 have seen, and it is seat 1's turn.
  void startSideshowRound(const std::string& first, const std::string& second) {
    startRound({{0, 1000}, {1, 1000}, {2, 1000}}, 2, {first, second, "2c,5d,9h"});
    expire();
    accept(0, TeenpattiPacket::SEEN);
    // A seen player's 200 halves to a stake of 100, so the stake does not move and the pot holds
    // 500.
    accept(0, TeenpattiPacket::BET, 200);
    accept(1, TeenpattiPacket::SEEN);
  }
};

TEST_F(SideshowTest, IsAskedOfThePreviousSeenPlayerAndTheLoserPacks) {
  // A pure sequence against a pair of kings, so the asker in seat 1 is the one to pack.
  startSideshowRound("Ah,Kh,Qh", "Kc,Kd,2s");
  EXPECT_TRUE(lastSent(TeenpattiPacket::TURN).allow_sideshow());
  EXPECT_TRUE(send(1, TeenpattiPacket::SIDESHOW, 100));  // twice the stake: 200
  accept(1, TeenpattiPacket::SIDESHOW, 200);
  const TeenpattiPacket request = lastSent(TeenpattiPacket::SIDESHOW_REQUEST);
  EXPECT_EQ(request.seat(), 0);
  EXPECT_EQ(request.request_seat(), 1);
  EXPECT_EQ(request.bet(), 200u);
  EXPECT_EQ(request.duration(), 20);
  EXPECT_TRUE(round_->isAskedForSideshow(0));
  EXPECT_TRUE(send(2, TeenpattiPacket::SIDESHOW_ACCEPT));  // not asked
  // The request suspends the turn: until it is answered or runs out, the asker cannot bet either.
  EXPECT_TRUE(send(1, TeenpattiPacket::BET, 200));        // no turn while the sideshow waits

  accept(0, TeenpattiPacket::SIDESHOW_ACCEPT);
  const TeenpattiPacket result = lastSent(TeenpattiPacket::SIDESHOW_RESULT);
  ASSERT_EQ(result.result_size(), 2);
  EXPECT_EQ(result.result(0).seat(), 1);
  EXPECT_EQ(result.result(0).hand(), "Kc,Kd,2s");
  // The asker is listed first. The checks read only the sign of winning, positive for the winner
  // and zero or less for the loser.
  EXPECT_LE(result.result(0).winning(), 0);
  EXPECT_EQ(result.result(1).seat(), 0);
  EXPECT_GT(result.result(1).winning(), 0);
  EXPECT_FALSE(round_->isPlaying(1));
  // The next turn follows the asker's, once the tables have shown the result.
  const size_t turns = sent(TeenpattiPacket::TURN).size();
  // The result stays up for three seconds before play goes on, so no TURN goes out until this
  // deadline.
  EXPECT_EQ(round_->deadline(), now_ + 3);
  expire();
  ASSERT_EQ(sent(TeenpattiPacket::TURN).size(), turns + 1);
  EXPECT_EQ(lastSent(TeenpattiPacket::TURN).seat(), 2);
  EXPECT_TRUE(lastSent(TeenpattiPacket::TURN).allow_show());
}

TEST_F(SideshowTest, TheAskerLosesATie) {
  // Both hold A-K-9 in mixed suits, and suits do not rank.
  startSideshowRound("Ah,Kd,9c", "As,Kc,9h");
  accept(1, TeenpattiPacket::SIDESHOW, 200);
  accept(0, TeenpattiPacket::SIDESHOW_ACCEPT);
  EXPECT_FALSE(round_->isPlaying(1));
  EXPECT_TRUE(round_->isPlaying(0));
}

TEST_F(SideshowTest, ADeclinedOrUnansweredRequestPassesTheTurn) {
  for (bool answer : {true, false}) {
    // Both passes use the same out_, and without this the second could find the first one's
    // decline.
    out_.clear();
    startSideshowRound("Ah,Kh,Qh", "Kc,Kd,2s");
    accept(1, TeenpattiPacket::SIDESHOW, 200);
    if (answer) {
      accept(0, TeenpattiPacket::SIDESHOW_DECLINE);
    } else {
      // An unanswered request runs as long as a turn, and its end counts as a decline.
      EXPECT_EQ(round_->deadline(), now_ + 20);
      expire();
    }
    const TeenpattiPacket declined = lastSent(TeenpattiPacket::SIDESHOW_DECLINE);
    EXPECT_EQ(declined.seat(), 0);
    EXPECT_EQ(declined.request_seat(), 1);
    EXPECT_EQ(round_->remaining(), 3);
    // Three boots, seat 0's bet of 200 and the 200 paid for the request.
    EXPECT_EQ(round_->pot(), 300u + 200u + 200u);  // the asker's chips stay in the pot
    // The turn has moved on without another expire(): a decline shows no cards, so there is no
    // pause after it.
    EXPECT_EQ(lastSent(TeenpattiPacket::TURN).seat(), 2);
  }
}

TEST_F(SideshowTest, NeedsTheAskerAndThePreviousPlayerSeenAndThreePlayers) {
  startRound({{0, 1000}, {1, 1000}, {2, 1000}}, 2, {"Ah,Kh,Qh", "Kc,Kd,2s", "2c,5d,9h"});
  expire();
  accept(0, TeenpattiPacket::BET, 100);
  EXPECT_FALSE(lastSent(TeenpattiPacket::TURN).allow_sideshow());  // seat 0 has not seen
  accept(1, TeenpattiPacket::SEEN);
  EXPECT_TRUE(send(1, TeenpattiPacket::SIDESHOW, 200));
  accept(1, TeenpattiPacket::BET, 200);
  // The flag goes by the player before; whether the one on turn has seen is checked when he asks,
  // as the next line shows.
  EXPECT_TRUE(lastSent(TeenpattiPacket::TURN).allow_sideshow());  // seat 1 has seen
  EXPECT_TRUE(send(2, TeenpattiPacket::SIDESHOW, 200));           // but seat 2 has not
  accept(2, TeenpattiPacket::FOLD);
  accept(0, TeenpattiPacket::SEEN);
  EXPECT_TRUE(send(0, TeenpattiPacket::SIDESHOW, 200));  // two players left: a show, not a sideshow
  EXPECT_TRUE(lastSent(TeenpattiPacket::TURN).allow_show());
}

TEST_F(RoundTest, ReachingThePotLimitForcesAShowAmongEveryoneLeft) {
  // Has to come before startRound, which hands the rules to the round.
  rules_.potLimit = 1000;
  startRound({{0, 5000}, {1, 5000}, {2, 5000}}, 2, {"Ah,Kh,Qh", "Kc,Kd,2s", "2c,5d,9h"});
  expire();
  accept(0, TeenpattiPacket::BET, 200);
  accept(1, TeenpattiPacket::BET, 200);
  ASSERT_FALSE(round_->over());
  // Three boots and 200 + 200 leave the pot at 700, below the limit; this bet takes it to 1,100
  // and past it.
  accept(2, TeenpattiPacket::BET, 400);  // the pot reaches 1,100
  ASSERT_TRUE(round_->over());
  const TeenpattiPacket result = lastSent(TeenpattiPacket::RESULT);
  ASSERT_EQ(result.result_size(), 3);
  EXPECT_EQ(result.result(0).type(), "PURE SEQUENCE");
  EXPECT_EQ(result.result(0).winning(), 1100);
  EXPECT_EQ(result.result(2).type(), "HIGH CARD");
  expectChipsConserved();
}

TEST_F(RoundTest, AnAllInPlayerPlaysOnlyForThePotAsItStoodAtHisLastChips) {
  // The boot leaves seat 0 with 150, all of which goes in on his first turn, making 300 + 150 =
  // 450.
  startRound({{0, 250}, {1, 5000}, {2, 5000}}, 2, {"Ah,Kh,Qh", "Kc,Kd,2s", "2c,5d,9h"});
  expire();
  accept(0, TeenpattiPacket::ALL_IN, 150);  // the pot holds 450 with his chips
  accept(1, TeenpattiPacket::BET, 200);
  accept(2, TeenpattiPacket::BET, 200);
  accept(1, TeenpattiPacket::BET, 400);
  accept(2, TeenpattiPacket::FOLD);  // seat 1 and the all-in seat 0 are left: nobody can bet
  ASSERT_TRUE(round_->over());
  EXPECT_EQ(won(0), 450);
  // The pot ends at 450 + 200 + 200 + 400 = 1,250. Seat 0 has the best hand but no claim beyond
  // 450, so the other 800 goes to seat 1.
  EXPECT_EQ(won(1), 1250 - 450);
  expectChipsConserved();
}

TEST_F(RoundTest, ASplitPotGivesTheOddChipToTheFirstWinnerFromTheDealersLeft) {
  // Chosen so that the pot passes the limit on an odd sum: 300 + 3 x 101 = 603, then 102 more
  // makes 705.
  rules_.potLimit = 700;
  startRound({{0, 5000}, {1, 5000}, {2, 5000}}, 0, {"Ah,Kd,9c", "As,Kc,9h", "2c,5d,7h"});
  expire();
  accept(1, TeenpattiPacket::BET, 101);
  accept(2, TeenpattiPacket::BET, 101);
  accept(0, TeenpattiPacket::BET, 101);
  accept(1, TeenpattiPacket::BET, 102);  // 705: a show among all three
  ASSERT_TRUE(round_->over());
  // 705 splits into 352 each with one chip over. Seat 1 sits next after dealer 0 and gets it.
  EXPECT_EQ(won(1), 353);
  EXPECT_EQ(won(0), 352);
  EXPECT_EQ(won(2), 0);
  expectChipsConserved();
}

TEST_F(RoundTest, LeavingPacksAtAnyMoment) {
  startRound({{0, 1000}, {1, 1000}, {2, 1000}}, 2, {"Ah,Kh,Qh", "Kc,Kd,2s", "2c,5d,9h"});
  round_->leave(2, now_, out_);  // before the first turn
  EXPECT_EQ(lastSent(TeenpattiPacket::FOLD).seat(), 2);
  expire();
  accept(0, TeenpattiPacket::SEEN);
  accept(0, TeenpattiPacket::BET, 200);
  // Leaves seat 0 alone, so the round ends without a show.
  round_->leave(1, now_, out_);  // on his own turn
  ASSERT_TRUE(round_->over());
  // The boots of both who left stay in the pot: 300 and the bet of 200.
  EXPECT_EQ(won(0), 500);
  expectChipsConserved();
}

TEST_F(RoundTest, APlayerWhoSitsDownMidRoundIsToldTheRoundAndTheTurn) {
  startRound({{0, 1000}, {1, 1000}, {2, 1000}}, 2, {"Ah,Kh,Qh", "Kc,Kd,2s", "2c,5d,9h"});
  expire();
  accept(0, TeenpattiPacket::SEEN);
  accept(0, TeenpattiPacket::BET, 200);
  accept(1, TeenpattiPacket::FOLD);
  // The half second shows that the time already run is told in whole seconds, rounded down.
  now_ += 7.5;
  out_.clear();
  round_->describe(4, now_, out_);
  ASSERT_EQ(out_.size(), 2u);  // a newcomer: no cards
  EXPECT_EQ(out_[0].seat, 4);
  const TeenpattiPacket& round = out_[0].packet;
  EXPECT_EQ(round.command(), TeenpattiPacket::NEW_ROUND);
  EXPECT_TRUE(round.round_in_progress());
  EXPECT_EQ(round.total_pot(), 500u);
  // Seat 0 had seen when he bet 200, so the stake is half of it.
  EXPECT_EQ(round.stake(), 100u);
  ASSERT_EQ(round.status_size(), 3);
  EXPECT_TRUE(round.status(0).seen());
  EXPECT_FALSE(round.status(1).playing());
  EXPECT_TRUE(round.status(2).playing());
  EXPECT_EQ(out_[1].seat, 4);
  EXPECT_EQ(out_[1].packet.command(), TeenpattiPacket::TURN);
  EXPECT_EQ(out_[1].packet.seat(), 2);
  EXPECT_EQ(out_[1].packet.start(), 7);
  // A player of the round who comes back gets his cards again.
  out_.clear();
  round_->describe(0, now_, out_);
  ASSERT_EQ(out_.size(), 3u);
  // The cards come between the round and the turn, so the turn is the last packet here as well.
  EXPECT_EQ(out_[1].packet.command(), TeenpattiPacket::HAND);
  EXPECT_EQ(out_[1].packet.hand(), "Ah,Kh,Qh");
}

}  // namespace
}  // namespace quorvin::server::teenpatti
