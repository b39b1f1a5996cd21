#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/User.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "roulette/RRBoard.h"
#include "roulette/RRTable.h"
#include "roulette/RouletteLayer.h"
#include "server/tables/roulette/RouletteDealer.h"
#include "tests/support/LiveTableFixture.h"

namespace {

using com::quorvinlabs::RoulettePacket;
using engine::Vec2;

// The screen watches what the croupier sends it, as a player would.
class WatchedRouletteLayer : public RouletteLayer {
 public:
  static WatchedRouletteLayer* create(const std::string& url) { return engine::create<WatchedRouletteLayer>(url); }
  using RouletteLayer::init;
  void onPacket(const com::quorvinlabs::MessagePacket& packet) override {
    if (packet.has_roulette() && !packet.has_control()) {
      const RoulettePacket& roulette = packet.roulette();
      if (roulette.command() == RoulettePacket::NEW_ROUND && roulette.state() == RoulettePacket::STATE_BETS) ++rounds;
      if (roulette.command() == RoulettePacket::SPIN) spun = roulette.spin();
      if (roulette.command() == RoulettePacket::RESULTS) {
        for (const auto& result : roulette.result()) {
          if (result.seat() == getMySeat()) settled = result.result();
        }
        resultsSeen = true;
      }
    }
    if (packet.has_control() && packet.control().command() == com::quorvinlabs::ControlPacket::ROUND_OVER) ++roundsOver;
    RouletteLayer::onPacket(packet);
  }
  int rounds = 0;
  int roundsOver = 0;
  int spun = -1;
  int64_t settled = -1;
  bool resultsSeen = false;
};

quorvin::server::tables::GameCatalog quickRoulette() {
  quorvin::server::tables::GameCatalog catalog;
  catalog.add(quorvin::server::roulette::RouletteDealer::rules({4, 1, 2, 1}));
  return catalog;
}

quorvin::server::tables::TableSettings quickTables() {
  quorvin::server::tables::TableSettings settings;
  settings.roundStartDelay = 0.5;
  settings.botThinkTime = 0.2;
  return settings;
}

// quorvin-server in-process with a quick roulette table, and the game on the real HTTP and
// WebSocket clients with a headless Director whose frames follow the wall clock.
class RouletteEndToEndTest : public quorvin::server::tables::testing::LiveTableFixture,
                             public ::testing::WithParamInterface<int> {
 protected:
  RouletteEndToEndTest() : LiveTableFixture(quickRoulette(), quickTables(), {"roulette/items.plist"}) {}

  engine::RefPtr<WatchedRouletteLayer> layer_;
};

// A guest sits down at a table of each wheel with bots, bets by tapping the board, and the round
// runs from NEW_ROUND to ROUND_OVER: the wallet moves by exactly the stakes and what the croupier
// paid.
TEST_P(RouletteEndToEndTest, ARoundAgainstTheCroupierAndBotsMovesTheWalletByTheSettlement) {
  const auto variant = GetParam() == 0 ? roulette::Variant::American : roulette::Variant::European;
  ASSERT_TRUE(logInAsGuest());
  User* user = User::getInstance();
  const std::string table = findTable("roulette", "variant=" + std::to_string(GetParam()) + "&min_bet=100");
  ASSERT_FALSE(table.empty());

  layer_ = WatchedRouletteLayer::create(table);
  ASSERT_TRUE(layer_);
  show(layer_.get());
  ASSERT_TRUE(runUntil([&] { return layer_->rounds > 0 && layer_->getMySeat() >= 0; }, 20));
  ASSERT_NE(layer_->getTable(), nullptr);
  EXPECT_EQ(static_cast<int>(layer_->getTable()->getBoard()->getSpots().size()),
            roulette::SpotTable::of(variant).size());
  runUntil([] { return false; }, 1.1);  // the board slides into view

  const uint64_t before = user->getCoins();
  RRBoard* board = layer_->getTable()->getBoard();
  for (int spot : {17, roulette::SpotTable::kRed, 40}) {
    director_.tap(board->convertToWorldSpace(board->getSpot(spot)->getOrigin()));
  }
  EXPECT_EQ(board->getTotalPlacedBet(), 300);
  EXPECT_EQ(user->getCoins(), before - 300);

  ASSERT_TRUE(runUntil([&] { return layer_->resultsSeen; }, 20));
  const int number = layer_->spun;
  ASSERT_GE(number, 0);
  std::vector<uint64_t> stakes(roulette::SpotTable::kMaxSpots);
  stakes[17] = stakes[roulette::SpotTable::kRed] = stakes[40] = 100;
  const int64_t expected = roulette::SpotTable::of(variant).winnings(stakes, number);
  EXPECT_EQ(layer_->settled, expected) << "spin " << number;
  ASSERT_TRUE(runUntil([&] { return layer_->roundsOver > 0; }, 20));
  EXPECT_EQ(user->getCoins(), before - 300 + static_cast<uint64_t>(expected));
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
  EXPECT_TRUE(dialogs_.shown.empty());

  // The next round opens betting again.
  ASSERT_TRUE(runUntil([&] { return layer_->rounds > 1; }, 20));
  EXPECT_TRUE(layer_->getTable()->isAllowPlacingBets());
}

INSTANTIATE_TEST_SUITE_P(Wheels, RouletteEndToEndTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "American" : "European"; });

}  // namespace
