#include <gtest/gtest.h>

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

std::vector<TeenpattiPacket> received(const RecordingPeer& peer, TeenpattiPacket::Command command) {
  std::vector<TeenpattiPacket> found;
  for (const MessagePacket& p : peer.received)
    if (p.has_teenpatti() && p.teenpatti().command() == command) found.push_back(p.teenpatti());
  return found;
}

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
      for (const auto& entry : round.entries) bets += entry.bet, wins += entry.win;
      EXPECT_EQ(bets, wins) << "variant " << variant;
      EXPECT_GE(bets, 400) << "four boots at least";
      EXPECT_FALSE(round.deal.empty());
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

// One human against one bot: she plays blind, then sees, chaals, and asks for the show.
TEST(TeenpattiDealerTest, AHumanPlaysARoundToTheShowAndIsChargedExactlyHerStakes) {
  TableDriver driver(tables::teenpattiGame(), withBots(2), 0, 100);
  auto ann = driver.join(11, "Ann", 10'000);
  ASSERT_TRUE(ann);
  uint64_t staked = 100;  // the boot
  bool seen = false, asked = false, refusedOnce = false;
  size_t handled = 0;
  for (int step = 0; step < 2000 && driver.rounds().empty(); ++step) {
    const auto turns = received(*ann, TeenpattiPacket::TURN);
    for (; handled < turns.size(); ++handled) {
      const TeenpattiPacket& turn = turns[handled];
      if (turn.seat() != driver.seatOf(11)) continue;
      if (!refusedOnce) {
        // Outside the chaal range: refused, and the turn is told again.
        refusedOnce = true;
        driver.send(ann, game(TeenpattiPacket::BET, 5 * turn.stake()));
        continue;
      }
      if (!seen) {
        driver.send(ann, game(TeenpattiPacket::BET, turn.stake()));  // blind
        staked += turn.stake();
        driver.send(ann, game(TeenpattiPacket::SEEN));
        seen = true;
      } else if (turn.allow_show() && !asked) {
        driver.send(ann, game(TeenpattiPacket::SHOW, 2 * turn.stake()));
        staked += 2 * turn.stake();
        asked = true;
      }
    }
    driver.advance(0.5);
  }
  ASSERT_EQ(driver.rounds().size(), 1u);
  EXPECT_TRUE(refusedOnce);
  const auto results = received(*ann, TeenpattiPacket::RESULT);
  ASSERT_EQ(results.size(), 1u);
  int64_t won = 0;
  for (const auto& entry : results[0].result())
    if (entry.seat() == driver.seatOf(11)) won = entry.winning();
  for (const auto& entry : driver.rounds()[0].entries) {
    if (entry.userId != 11) continue;
    EXPECT_EQ(entry.bet, static_cast<int64_t>(staked));
    EXPECT_EQ(entry.win, won);
  }
  EXPECT_EQ(driver.table().seat(driver.seatOf(11))->chips, 10'000 - static_cast<int64_t>(staked) + won);
}

}  // namespace
}  // namespace quorvin::server::teenpatti
