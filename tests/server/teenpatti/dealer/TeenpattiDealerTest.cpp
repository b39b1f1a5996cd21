/*
 * Runs the teenpatti game at a whole table, with bots and one human whose moves the test makes,
 * and checks that the packets she receives agree with the records of the rounds. TableDriver owns
 * the clock: each loop reads the packets that have come in, answers her turns and then advances
 * the time, so nothing depends on real waiting. The loops stop after a fixed number of steps, so a
 * stalled table shows up as a failed check and not as a hang.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "server/tables/teenpatti/TeenpattiBot.h"
#include "server/tables/teenpatti/TeenpattiGame.h"
#include "tests/support/TableDriver.h"

namespace quorvin::server::teenpatti {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::TeenpattiPacket;
using tables::testing::RecordingPeer;
using tables::testing::TableDriver;

MessagePacket game(TeenpattiPacket::Command command, uint64_t bet = 0) {
  MessagePacket packet;
  packet.mutable_teenpatti()->set_command(command);
  if (bet) packet.mutable_teenpatti()->set_bet(bet);
  return packet;
}

// Searches everything the peer has been sent since joining, so a caller that wants only the new
// packets must remember how many it has handled.
std::vector<TeenpattiPacket> received(const RecordingPeer& peer, TeenpattiPacket::Command command) {
  std::vector<TeenpattiPacket> found;
  for (const MessagePacket& p : peer.received)
    if (p.has_teenpatti() && p.teenpatti().command() == command) found.push_back(p.teenpatti());
  return found;
}

// The number counts the human as well: withBots(2) leaves her one bot to play against.
tables::TableSettings withBots(int players) {
  tables::TableSettings settings = TableDriver::instantSettings();
  settings.botFill = players;
  return settings;
}

// A human who packs at every turn, and bots that play; three rounds at each variant's table.
TEST(TeenpattiDealerTest, BotsPlayRoundsAtEveryVariantsTableAndTheLedgerBalances) {
  for (int variant = 0; variant < kVariantCount; ++variant) {
    TableDriver driver(tables::teenpattiGame(), withBots(4), variant, 100);
    auto ann = driver.join(11, "Ann");
    ASSERT_TRUE(ann);
    // How many TURN packets have been handled, so that each of her turns is answered once although
    // the list is built anew at each step.
    size_t seenTurns = 0;
    for (int step = 0; step < 5000 && driver.rounds().size() < 3; ++step) {
      const auto turns = received(*ann, TeenpattiPacket::TURN);
      for (; seenTurns < turns.size(); ++seenTurns)
        if (turns[seenTurns].seat() == driver.seatOf(11)) driver.send(ann, game(TeenpattiPacket::FOLD));
      driver.advance(1);
    }
    ASSERT_GE(driver.rounds().size(), 3u) << "variant " << variant;
    for (const tables::RoundRecord& round : driver.rounds()) {
      int64_t bets = 0, wins = 0;
      // What the players put in must equal what is paid out, with nothing left over.
      for (const auto& entry : round.entries) bets += entry.bet, wins += entry.win;
      EXPECT_EQ(bets, wins) << "variant " << variant;
      int players = 0;
      for (const auto& entry : round.entries) {
        // An entry without a bet took no part in the round, as the boot alone would make it at
        // least 100.
        if (entry.bet == 0) continue;
        ++players;
        EXPECT_GE(entry.bet, 100) << "the boot at least";
      }
      EXPECT_GE(players, 2);
      EXPECT_FALSE(round.deal.empty());
      // The record of the deal opens with the hukam card at the Hukam table and at no other.
      EXPECT_EQ(round.deal.find("hukam:") == 0, variant == int(Variant::Hukam)) << round.deal;
    }
    const auto news = received(*ann, TeenpattiPacket::NEW_ROUND);
    ASSERT_FALSE(news.empty());
    EXPECT_EQ(news[0].stake(), 100u);
    EXPECT_EQ(news[0].has_hukam(), variant == int(Variant::Hukam));
    EXPECT_FALSE(news[0].round_id().empty());
    EXPECT_EQ(received(*ann, TeenpattiPacket::HAND).size(), news.size());  // his own cards, every round
  }
}

// One human against one bot, round after round: she plays blind, then sees, chaals, and asks for
// the show; the ledger charges her exactly her stakes and pays her exactly her RESULT.
TEST(TeenpattiDealerTest, AHumanPlaysToTheShowAndTheLedgerSaysWhatTheRoundSaid) {
  TableDriver driver(tables::teenpattiGame(), withBots(2), 0, 100);
  auto ann = driver.join(11, "Ann", 100'000);
  ASSERT_TRUE(ann);
  // Her own account of a round, built only from the packets she gets and the bets she sends, to be
  // held against the ledger.
  struct Played {
    int64_t staked = 0;
    int64_t won = 0;
    bool showed = false;
  };
  std::vector<Played> rounds;  // one per NEW_ROUND she was dealt into
  bool seen = false, refused = false;
  size_t read = 0;
  // Waits for a round after the one she took to the show, so that the result of the shown round
  // has been read by then.
  for (int step = 0; step < 4000 && !(rounds.size() >= 2 && rounds[rounds.size() - 2].showed); ++step) {
    for (; read < ann->received.size(); ++read) {
      if (!ann->received[read].has_teenpatti()) continue;
      // A copy, because sending below may bring in new packets while this one is still being read.
      const TeenpattiPacket p = ann->received[read].teenpatti();
      const int me = driver.seatOf(11);
      if (p.command() == TeenpattiPacket::NEW_ROUND) {
        // At the start of a round the stake is the boot, which she has already paid.
        rounds.push_back({.staked = static_cast<int64_t>(p.stake())});
        seen = false;
      } else if (p.command() == TeenpattiPacket::RESULT) {
        for (const auto& entry : p.result())
          if (entry.seat() == me) rounds.back().won = entry.winning();
      } else if (p.command() == TeenpattiPacket::TURN && p.seat() == me) {
        if (!refused) {
          // Set as the bet goes out. That it was refused shows later: the bet is left out of
          // staked, which must still match the ledger.
          refused = true;  // outside the chaal range: refused, and her turn is told again
          driver.send(ann, game(TeenpattiPacket::BET, 5 * p.stake()));
        } else if (!seen) {
          driver.send(ann, game(TeenpattiPacket::BET, p.stake()));  // blind
          rounds.back().staked += static_cast<int64_t>(p.stake());
          driver.send(ann, game(TeenpattiPacket::SEEN));
          seen = true;
        } else if (p.allow_show()) {
          // She has seen by now, and the show costs twice the stake.
          driver.send(ann, game(TeenpattiPacket::SHOW, 2 * p.stake()));
          rounds.back().staked += static_cast<int64_t>(2 * p.stake());
          rounds.back().showed = true;
        }
      }
    }
    driver.advance(0.5);
  }
  EXPECT_TRUE(refused);
  size_t compared = 0;
  // The last round may have no record yet, so the comparison stops at the shorter list. Her
  // account and the ledger are paired by position.
  for (size_t i = 0; i < rounds.size() && i < driver.rounds().size(); ++i) {
    for (const auto& entry : driver.rounds()[i].entries) {
      if (entry.userId != 11) continue;
      EXPECT_EQ(entry.bet, rounds[i].staked) << "round " << i;
      EXPECT_EQ(entry.win, rounds[i].won) << "round " << i;
      // Adds one only for a round that went to the show, so the check below cannot be met by other
      // rounds.
      compared += rounds[i].showed;
    }
  }
  EXPECT_GE(compared, 1u) << "a round she took to the show";
}

// The screens clear the table on ROUND_OVER: the result stays on it for the table's pause first,
// and the round's record is written when it ends.
TEST(TeenpattiDealerTest, TheResultStaysOnTheTableForThePauseBeforeRoundOver) {
  tables::TableSettings settings = withBots(3);
  settings.resultPause = 3;
  TableDriver driver(tables::teenpattiGame(), settings, 0, 100);
  auto ann = driver.join(11, "Ann", 100'000);
  ASSERT_TRUE(ann);
  const auto roundOvers = [&] {
    return std::count_if(ann->received.begin(), ann->received.end(), [](const MessagePacket& p) {
      return p.has_control() && p.control().command() == ControlPacket::ROUND_OVER;
    });
  };
  size_t read = 0;
  for (int step = 0; step < 1000 && received(*ann, TeenpattiPacket::RESULT).empty(); ++step) {
    for (; read < ann->received.size(); ++read) {
      const MessagePacket& p = ann->received[read];
      if (p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::TURN &&
          p.teenpatti().seat() == driver.seatOf(11))
        driver.send(ann, game(TeenpattiPacket::FOLD));
    }
    // Small steps find the RESULT within a hundredth of a second of its arrival, which the timing
    // below relies on.
    driver.advance(0.01);
  }
  ASSERT_EQ(received(*ann, TeenpattiPacket::RESULT).size(), 1u);
  EXPECT_EQ(roundOvers(), 0);
  EXPECT_TRUE(driver.rounds().empty());
  // At most 2.91 seconds have passed since the result, still inside the pause of three.
  driver.advance(2.9);
  EXPECT_EQ(roundOvers(), 0);
  // Now at least 3.1 seconds have passed, so the pause has ended and both the packet and the
  // record must be there.
  driver.advance(0.2);
  EXPECT_EQ(roundOvers(), 1);
  EXPECT_EQ(driver.rounds().size(), 1u);
}

}  // namespace
}  // namespace quorvin::server::teenpatti
