#include "HighCardGame.h"

#include "server/base/ServerLog.h"
#include "server/tables/roulette/RouletteGame.h"
#include "server/tables/rummy/RummyGame.h"
#include "server/tables/teenpatti/TeenpattiGame.h"
#include "tests/support/TableDriver.h"

#include <gtest/gtest.h>

// A player whose connection is gone but whose seat is kept (the reconnect grace) when a round
// starts: his device is offline and charges nothing, so the table must take nothing either.
namespace quorvin::server::tables::testing {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::RoulettePacket;

constexpr int64_t kBalance = 100000;

// Humans only, and a round clock that leaves time to drop a connection before the deal.
TableSettings humansWithAClock() {
  TableSettings settings = TableDriver::instantSettings();
  settings.botFill = 0;
  settings.roundStartDelay = 1;
  return settings;
}

struct Trio {
  std::shared_ptr<RecordingPeer> ann, bob, cid;
};

// Ann and Bob at the table, Cid seated and then gone before the round clock runs out.
Trio seatWithCidAway(TableDriver& driver) {
  Trio trio{driver.join(11, "Ann", kBalance), driver.join(12, "Bob", kBalance), driver.join(13, "Cid", kBalance)};
  driver.disconnect(trio.cid);
  driver.advance(1);
  return trio;
}

class AwayAtRoundStartTest : public ::testing::Test {
 protected:
  AwayAtRoundStartTest() {
    setServerLogSink([](std::string_view) {});
  }
  ~AwayAtRoundStartTest() override { setServerLogSink({}); }
};

TEST_F(AwayAtRoundStartTest, HeSitsTheRoundOutKeepsHisSeatAndComesBackWaiting) {
  TableDriver driver(highCardGame(), humansWithAClock());
  Trio trio = seatWithCidAway(driver);
  ASSERT_TRUE(driver.table().roundRunning());
  const int cidSeat = driver.seatOf(13);
  ASSERT_GE(cidSeat, 0);
  EXPECT_FALSE(driver.table().seat(cidSeat)->inRound);
  EXPECT_EQ(driver.table().seat(cidSeat)->chips, kBalance);
  EXPECT_EQ(driver.stakes().count(13), 0u) << "nothing of his is staked";
  EXPECT_EQ(driver.stakes().at(11).bet, 100);
  EXPECT_EQ(driver.stakes().at(12).bet, 100);
  EXPECT_EQ(driver.table().roundSeats(), (std::vector<int>{driver.seatOf(11), driver.seatOf(12)}));

  // Back within the grace: the same seat, waiting for the next round.
  auto again = driver.join(13, "Cid", kBalance);
  ASSERT_TRUE(again);
  EXPECT_EQ(driver.seatOf(13), cidSeat);
  const MessagePacket* himself = nullptr;
  for (const auto& packet : again->received) {
    if (packet.has_control() && packet.control().seat() == cidSeat && packet.control().has_player()) himself = &packet;
  }
  ASSERT_TRUE(himself);
  EXPECT_EQ(himself->control().command(), ControlPacket::NEW_PLAYER);

  // A connection lost during the round leaves its player in it, as before.
  driver.disconnect(trio.bob);
  EXPECT_TRUE(driver.table().seat(driver.seatOf(12))->inRound);
}

TEST_F(AwayAtRoundStartTest, WithOnePlayerLeftTheTableWaitsForTheOtherToReturn) {
  TableDriver driver(highCardGame(), humansWithAClock());
  auto ann = driver.join(11, "Ann", kBalance);
  auto bob = driver.join(12, "Bob", kBalance);
  driver.disconnect(bob);
  driver.advance(30);
  EXPECT_FALSE(driver.table().roundRunning());
  EXPECT_TRUE(driver.stakes().empty());

  bob = driver.join(12, "Bob", kBalance);
  driver.advance(1);
  EXPECT_TRUE(driver.table().roundRunning()) << "his return arms the round clock";
  EXPECT_TRUE(driver.table().seat(driver.seatOf(12))->inRound);
}

// Each game's dealer takes its stake (the boot, the pool's buy-in, the points lost) from those
// dealt in only, at the start and in the ledger when the round is over.
TEST_F(AwayAtRoundStartTest, NoDealerChargesHim) {
  struct Case {
    const char* name;
    GameRules rules;
    int variant;
    int64_t stake;
    bool stakesAtTheDeal;
  };
  const Case cases[] = {
      {"teenpatti", teenpattiGame(), 0, 100, true},
      {"rummy pool", rummyGame(), com::quorvinlabs::RUMMY_POOL_101, 10, true},
      {"rummy points", rummyGame(), com::quorvinlabs::RUMMY_POINTS, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableDriver driver(c.rules, humansWithAClock(), c.variant, c.stake);
    seatWithCidAway(driver);
    ASSERT_TRUE(driver.table().roundRunning());
    EXPECT_EQ(driver.stakes().count(13), 0u);
    if (c.stakesAtTheDeal) {
      EXPECT_GT(driver.stakes().at(11).bet, 0);
      EXPECT_GT(driver.stakes().at(12).bet, 0);
    }
    driver.advance(600);  // the round plays out on its timers: the players present let their turns run out
    ASSERT_FALSE(driver.rounds().empty());
    for (const RoundRecord::Entry& entry : driver.rounds().front().entries) {
      if (entry.userId == 13) {
        EXPECT_EQ(entry.bet, 0);
      }
    }
  }
}

// Roulette takes nothing without a bet; betting closes once those present are done.
TEST_F(AwayAtRoundStartTest, RouletteBettingClosesWhenThePresentAreDone) {
  TableDriver driver(rouletteGame(), humansWithAClock(), 0, 100);
  Trio trio = seatWithCidAway(driver);
  ASSERT_TRUE(driver.table().roundRunning());
  MessagePacket done;
  done.mutable_roulette()->set_command(RoulettePacket::BET_DONE);
  driver.send(trio.ann, done);
  driver.send(trio.bob, done);
  driver.advance(0);
  bool closed = false;
  for (const auto& packet : trio.ann->received) {
    closed = closed || (packet.has_roulette() && packet.roulette().command() == RoulettePacket::BET_DONE);
  }
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quorvin::server::tables::testing
