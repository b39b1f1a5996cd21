// The real Teen Patti screen, on the real HTTP and WebSocket clients, against quorvin-server with a
// bot at a classic table: the guest logs in, finds the table and plays rounds (boot, blind, see,
// chaal, show) to their RESULT, and his wallet moves by exactly what each round said.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/User.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItemSprite.h"
#include "server/tables/GameCatalog.h"
#include "teenpatti/TPBetPickerTwoOptions.h"
#include "teenpatti/TPBottomBar.h"
#include "teenpatti/TeenpattiLayer.h"
#include "tests/support/LiveTableFixture.h"

namespace {

using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::TeenpattiPacket;

// What one round said about the local seat, and what the wallet did.
struct RoundSeen {
  uint64_t coinsBefore = 0;  // just before NEW_ROUND took the boot
  uint64_t coinsAfter = 0;   // just after RESULT paid
  uint64_t staked = 0;       // the boot and every bet of the local seat the server announced
  int64_t won = 0;
  bool done = false;
  bool blind = false, saw = false, chaal = false, showed = false;
};

// The screen, with what it was told per round.
class WatchedLayer : public TeenpattiLayer {
 public:
  static WatchedLayer* create(const std::string& url) { return engine::create<WatchedLayer>(url); }
  using TeenpattiLayer::init;

  void onPacket(const MessagePacket& packet) override {
    const uint64_t before = User::getInstance()->getCoins();
    TeenpattiLayer::onPacket(packet);
    if (!packet.has_teenpatti()) return;
    const TeenpattiPacket& game = packet.teenpatti();
    const bool mine = getMySeat() >= 0 && game.seat() == getMySeat();
    switch (game.command()) {
      case TeenpattiPacket::NEW_ROUND:
        rounds.push_back({.coinsBefore = before, .staked = game.stake()});
        break;
      case TeenpattiPacket::BET:
      case TeenpattiPacket::ALL_IN:
      case TeenpattiPacket::SHOW:
        if (mine && !rounds.empty()) rounds.back().staked += game.bet();
        break;
      case TeenpattiPacket::SIDESHOW_REQUEST:
        if (game.request_seat() == getMySeat() && !rounds.empty()) rounds.back().staked += game.bet();
        break;
      case TeenpattiPacket::RESULT:
        if (rounds.empty()) break;
        for (const auto& entry : game.result())
          if (entry.seat() == getMySeat()) rounds.back().won = entry.winning();
        rounds.back().coinsAfter = User::getInstance()->getCoins();
        rounds.back().done = true;
        break;
      default:
        break;
    }
  }

  std::vector<RoundSeen> rounds;
};

class TeenpattiEndToEndTest : public quorvin::server::tables::testing::LiveTableFixture,
                              public ::testing::WithParamInterface<int> {
 protected:
  static quorvin::server::tables::TableSettings quickTables() {
    quorvin::server::tables::TableSettings settings;
    settings.roundStartDelay = 0.3;
    settings.resultPause = 0.3;
    settings.botThinkTime = 0.05;
    settings.botFill = 2;  // the guest and one bot
    return settings;
  }

  TeenpattiEndToEndTest()
      : LiveTableFixture(quorvin::server::tables::GameCatalog::standard(), quickTables(),
                         {"teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"}) {}

  // The guest's move on his turn, as he would tap it: blind first, then he looks and chaals, and
  // then asks for the show.
  void play() {
    TPBottomBar* bar = layer_->getBottomBar();
    if (!bar->getPackButton()->isEnabled() || !bar->getPackButton()->isVisible()) return;
    RoundSeen& round = layer_->rounds.back();
    auto* picker = dynamic_cast<TPBetPickerTwoOptions*>(bar->getPicker());
    if (bar->getShowButton()->isVisible() && round.chaal) {
      director_.tap(centreOf(bar->getShowButton()));
      round.showed = true;
      return;
    }
    if (!layer_->isSeen() && !round.blind) {
      director_.tap(centreOf(bar->getBlindButton()));
      round.blind = true;
    } else {
      if (!layer_->isSeen()) {
        layer_->onSeen();  // what a tap on his face-down cards does
        round.saw = true;
      }
      director_.tap(centreOf(bar->getChaalButton()));
      round.chaal = true;
    }
    ASSERT_TRUE(picker && bar->isPickerVisible());
    director_.tap(centreOf(picker->getLowestButton()));
  }

  engine::RefPtr<WatchedLayer> layer_;
  uint64_t startCoins_ = 0;

  void sitAtTable(int variant);
  void expectWalletFollowedEveryRound() const;
};

// Logs the guest in and opens the screen at a table of the variant.
void TeenpattiEndToEndTest::sitAtTable(int variant) {
  ASSERT_TRUE(logInAsGuest());
  startCoins_ = User::getInstance()->getCoins();
  ASSERT_GT(startCoins_, 1000u);
  const std::string table = findTable("teenpatti", "variant=" + std::to_string(variant) + "&boot=100");
  ASSERT_FALSE(table.empty());
  layer_ = WatchedLayer::create(table);
  ASSERT_TRUE(layer_);
  show(layer_.get());
}

void TeenpattiEndToEndTest::expectWalletFollowedEveryRound() const {
  uint64_t coins = startCoins_;
  for (const RoundSeen& r : layer_->rounds) {
    if (!r.done) continue;
    EXPECT_EQ(r.coinsBefore, coins) << "nothing moves the wallet between rounds";
    EXPECT_EQ(static_cast<int64_t>(r.coinsAfter),
              static_cast<int64_t>(r.coinsBefore) - static_cast<int64_t>(r.staked) + r.won);
    coins = r.coinsAfter;
  }
}

TEST_F(TeenpattiEndToEndTest, RoundsAgainstABotMoveTheWalletByExactlyWhatTheyAnnounced) {
  sitAtTable(0);
  if (HasFatalFailure()) return;

  // Rounds until one went blind, seen, chaal and show to its RESULT (the bot may pack earlier).
  auto showedToTheEnd = [&] {
    for (const RoundSeen& r : layer_->rounds)
      if (r.done && r.blind && r.saw && r.chaal && r.showed) return true;
    return false;
  };
  ASSERT_TRUE(runUntil(
      [&] {
        if (!layer_->rounds.empty() && !layer_->rounds.back().done) play();
        return showedToTheEnd() || ::testing::Test::HasFatalFailure();
      },
      90))
      << layer_->rounds.size() << " rounds";
  EXPECT_EQ(lobbyLaunches_, 0);
  EXPECT_EQ(layer_->getGameType(), 0);

  expectWalletFollowedEveryRound();
}

// Every other variant's table, to its first result: the screen shows the variant and the wallet
// follows the round.
TEST_P(TeenpattiEndToEndTest, AVariantsTablePlaysToItsResult) {
  const int variant = GetParam();
  sitAtTable(variant);
  if (HasFatalFailure()) return;
  bool hukamShown = false;
  ASSERT_TRUE(runUntil(
      [&] {
        if (layer_->getTable() && layer_->getTable()->getNumCommonCards() == 1) hukamShown = true;
        if (!layer_->rounds.empty() && !layer_->rounds.back().done) play();
        return (!layer_->rounds.empty() && layer_->rounds.front().done) || HasFatalFailure();
      },
      60));
  EXPECT_EQ(layer_->getGameType(), variant);
  EXPECT_EQ(hukamShown, variant == com::quorvinlabs::TEENPATTI_HUKAM);
  expectWalletFollowedEveryRound();
}

INSTANTIATE_TEST_SUITE_P(Variants, TeenpattiEndToEndTest, ::testing::Range(1, 8));

}  // namespace
