/*
 * Plays rummy hands through the game's table driver and checks both the packets each player
 * receives and the round records left behind. Players join under user ids and get a peer that
 * keeps what was sent to them; time moves when a test calls advance, and moves go in through send.
 * A round reaches the driver's list after its results have been shown, so the tests step past that
 * pause before they read bets and wins. Packets speak of seats and records of user ids, which is
 * why seatOf appears throughout.
 */
#include "server/tables/rummy/RummyDealer.h"

#include <gtest/gtest.h>

#include <numeric>

#include "server/base/ServerLog.h"
#include "server/tables/rummy/RummyGame.h"
#include "tests/support/TableDriver.h"

namespace quorvin::server::tables::testing {
namespace {

using com::quorvinlabs::RummyPacket;

// With botFill at 0 the hand holds just the players who joined, so the tests can work out every
// share.
TableSettings humansOnly() {
  TableSettings settings = TableDriver::instantSettings();
  settings.botFill = 0;
  return settings;
}

// The pointers lead into peer.received and own nothing; finish with them before driving the table
// further.
std::vector<const RummyPacket*> rummyOf(const RecordingPeer& peer, RummyPacket::Command command) {
  std::vector<const RummyPacket*> found;
  for (const MessagePacket& packet : peer.received)
    if (packet.has_rummy() && packet.rummy().command() == command) found.push_back(&packet.rummy());
  return found;
}

// The command alone is enough for a move that names no card, such as DROP.
MessagePacket move(RummyPacket::Command command) {
  MessagePacket packet;
  packet.mutable_rummy()->set_command(command);
  return packet;
}

// Zero means that no coins appeared or vanished: a loser's bet of 200 gives -200 and the winner's
// win of 200 brings the sum back to 0.
int64_t ledger(const std::vector<RoundRecord>& rounds) {
  int64_t sum = 0;
  for (const RoundRecord& round : rounds)
    for (const RoundRecord::Entry& entry : round.entries) sum += entry.win - entry.bet;
  return sum;
}

// Each test gets its own fixture, so the log is silenced before the test body starts and the sink
// is replaced again when it ends, even after a failed assertion.
class RummyDealerTest : public ::testing::Test {
 protected:
  RummyDealerTest() {
    setServerLogSink([](std::string_view) {});
  }
  ~RummyDealerTest() override { setServerLogSink({}); }
};

TEST_F(RummyDealerTest, AHandOnThePointsTableIsDealtWithTheRoundsChanceAndSettledInTheLedger) {
  TableDriver driver(rummyGame(), humansOnly(), com::quorvinlabs::RUMMY_POINTS, 10);
  auto ann = driver.join(1, "Ann", 5000);
  auto bob = driver.join(2, "Bob", 5000);
  driver.advance(0.1);
  ASSERT_EQ(rummyOf(*ann, RummyPacket::NEW_ROUND).size(), 1u);
  const RummyPacket& round = *rummyOf(*ann, RummyPacket::NEW_ROUND)[0];
  EXPECT_EQ(round.point_value(), 10);
  EXPECT_FALSE(round.round_id().empty());
  ASSERT_EQ(rummyOf(*ann, RummyPacket::HAND).size(), 1u) << "each player is sent his own hand only";
  ASSERT_EQ(rummyOf(*bob, RummyPacket::HAND).size(), 1u);
  EXPECT_NE(rummyOf(*ann, RummyPacket::HAND)[0]->hand(), rummyOf(*bob, RummyPacket::HAND)[0]->hand());

  // Whoever has the turn drops at once: a first drop, 20 points at 10 coins.
  const int turn = rummyOf(*ann, RummyPacket::TURN)[0]->seat();
  // The shuffle decides who starts, so the roles are tied to the seat on turn and not to a name.
  auto& dropper = turn == driver.seatOf(1) ? ann : bob;
  auto& winner = turn == driver.seatOf(1) ? bob : ann;
  driver.send(dropper, move(RummyPacket::DROP));
  EXPECT_EQ(rummyOf(*winner, RummyPacket::DROP).at(0)->coins(), -200);
  EXPECT_EQ(rummyOf(*winner, RummyPacket::NO_SHOW).at(0)->seat(), driver.seatOf(winner == ann ? 1 : 2));
  ASSERT_EQ(rummyOf(*dropper, RummyPacket::RESULT).size(), 1u);
  driver.advance(10.1);  // the results shown, the round ends
  ASSERT_EQ(driver.rounds().size(), 1u);
  const RoundRecord& record = driver.rounds()[0];
  EXPECT_FALSE(record.draws.empty()) << "the shuffle drew from the round's chance";
  EXPECT_NE(record.deal.find("cut="), std::string::npos);
  for (const RoundRecord::Entry& entry : record.entries) {
    // Records carry the user ids given to join, 1 for Ann and 2 for Bob, not seats.
    if (entry.userId == (dropper == ann ? 1 : 2)) {
      EXPECT_EQ(entry.bet, 200);
    } else {
      EXPECT_EQ(entry.win, 200);
    }
  }
  EXPECT_EQ(ledger(driver.rounds()), 0);
}

// Players who walk out of a hand are dropped and charged; the charge is theirs in the ledger, and
// the winner takes no more than went in.
TEST_F(RummyDealerTest, PlayersWhoLeaveMidHandPayTheirDropInTheLedger) {
  TableDriver driver(rummyGame(), humansOnly(), com::quorvinlabs::RUMMY_POINTS, 10);
  auto ann = driver.join(1, "Ann", 5000);
  auto bob = driver.join(2, "Bob", 5000);
  auto cid = driver.join(3, "Cid", 5000);
  driver.advance(0.1);
  ASSERT_EQ(rummyOf(*ann, RummyPacket::HAND).size(), 1u);
  MessagePacket leave;
  leave.mutable_control()->set_command(com::quorvinlabs::ControlPacket::LEAVE);
  // Nobody has drawn a card yet, so both departures are first drops, whoever holds the turn.
  driver.send(bob, leave);
  driver.send(cid, leave);
  ASSERT_EQ(rummyOf(*ann, RummyPacket::NO_SHOW).size(), 1u) << "the last player in the hand wins it";
  driver.advance(10.1);
  ASSERT_EQ(driver.rounds().size(), 1u);
  for (const RoundRecord::Entry& entry : driver.rounds()[0].entries) {
    EXPECT_EQ(entry.bet, entry.userId == 1 ? 0 : 200) << entry.userId << ": a first drop, 20 points at 10";
    // The winner takes both charges, 200 + 200, and bets nothing.
    EXPECT_EQ(entry.win, entry.userId == 1 ? 400 : 0) << entry.userId;
  }
  EXPECT_EQ(ledger(driver.rounds()), 0);
}

TEST_F(RummyDealerTest, APlayerAmongBotsWhoNeverMovesIsDroppedAndTheHandsGoOn) {
  TableDriver driver(rummyGame(), TableDriver::instantSettings(), com::quorvinlabs::RUMMY_POINTS, 10);
  auto ann = driver.join(1, "Ann", 5000);
  // The step limit turns a stalled table into a failed assertion below instead of an endless loop.
  for (int step = 0; step < 4000 && driver.rounds().size() < 3; ++step) driver.advance(1);
  ASSERT_GE(driver.rounds().size(), 3u) << "three hands played with the bots";
  EXPECT_GE(rummyOf(*ann, RummyPacket::RESULT).size(), 3u);
  // Ann's turns ran out: she was dropped in every hand she was dealt into.
  for (const RummyPacket* drop : rummyOf(*ann, RummyPacket::DROP))
    if (drop->seat() == driver.seatOf(1)) {
      // Bots may drop at another score, hence the seat check. Ann's own drop follows missed turns
      // in which the table drew for her, so it costs 40 and not the 20 of a first drop.
      EXPECT_EQ(drop->score(), 40);
    }
  EXPECT_EQ(ledger(driver.rounds()), 0) << "what the losers paid, the winners took";
}

// Rummy times its own bots: the table's think-time scale reaches them too.
TEST_F(RummyDealerTest, TheBotsThinkForTheScaledTime) {
  RummyTable::Config timings;
  timings.botSeconds = 1;
  TableSettings settings = TableDriver::instantSettings();
  // One second times 0.1 leaves a bot 0.1 s to think.
  settings.botThinkScale = 0.1;
  TableDriver driver(rummyGame(timings), settings, com::quorvinlabs::RUMMY_POINTS, 10);
  auto ann = driver.join(1, "Ann", 5000);
  // Deals without spending any of the bots' thinking time.
  driver.advance(0);
  ASSERT_EQ(rummyOf(*ann, RummyPacket::TURN).size(), 1u);
  // If Ann starts, she drops at the same instant, so that a bot is on turn when the clock begins
  // to run.
  if (rummyOf(*ann, RummyPacket::TURN)[0]->seat() == driver.seatOf(1)) driver.send(ann, move(RummyPacket::DROP));
  // Counts draws, drops and shows but no discards, so a draw and the discard after it are one
  // move. Ann's own drop is left out by her seat.
  const auto botMoves = [&] {
    size_t count = 0;
    for (auto command : {RummyPacket::DRAW_DECK, RummyPacket::DRAW_DISCARD, RummyPacket::DROP, RummyPacket::SHOW})
      for (const RummyPacket* p : rummyOf(*ann, command)) count += p->seat() != driver.seatOf(1);
    return count;
  };
  driver.advance(0.09);
  EXPECT_EQ(botMoves(), 0u);
  // The clock now stands at 0.11 s, just past the bot's 0.1 s.
  driver.advance(0.02);
  EXPECT_EQ(botMoves(), 1u) << "a bot moves 0.1 s after its turn, not 1 s";
}

TEST_F(RummyDealerTest, APoolGameAgainstBotsEndsWithTheFinalResultAndThePoolPaidOut) {
  TableDriver driver(rummyGame(), TableDriver::instantSettings(), com::quorvinlabs::RUMMY_POOL_101, 10);
  auto ann = driver.join(1, "Ann", 5000);
  for (int step = 0; step < 40000 && rummyOf(*ann, RummyPacket::FINAL_RESULT).empty(); ++step) driver.advance(1);
  ASSERT_EQ(rummyOf(*ann, RummyPacket::FINAL_RESULT).size(), 1u);
  const MessagePacket* deposit = ann->lastControl(com::quorvinlabs::ControlPacket::DEPOSIT);
  ASSERT_NE(deposit, nullptr);
  EXPECT_EQ(deposit->control().coins(), 800);
  const RummyPacket& final = *rummyOf(*ann, RummyPacket::FINAL_RESULT)[0];
  int64_t paidOut = 0;
  // Losers carry negative coins, so only the positive entries are payouts; together they must
  // equal the deposits of all the players listed.
  for (const auto& score : final.scores()) paidOut += score.coins() > 0 ? score.coins() : 0;
  EXPECT_EQ(paidOut, 800 * final.scores_size());
  // The last hand must close before its record can balance the ledger.
  driver.advance(20);
  EXPECT_EQ(ledger(driver.rounds()), 0);
}

}  // namespace
}  // namespace quorvin::server::tables::testing
