/*
 * Drives the lobby's money path through the real screens against a live server: guest login, store
 * catalogue, cashier, wallet, account sync, leaderboard. The fixture installs its own services and
 * replaces the welcome scene with an empty one, so the test puts the lobby on the stage itself.
 * Steps depend on each other: a purchase needs a logged-in user and a loaded catalogue, and the
 * leaderboard can show the new balance only once the sync has stored it. Waiting is done by
 * pumping until a condition holds, since replies arrive asynchronously.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "LiveServerFixture.h"
#include "core/AppDelegate.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "lobby/CashierLayer.h"
#include "lobby/LeaderboardLayer.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/QuorvinPurchases.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

namespace core_integration {
namespace {

using engine::Vec2;

class CashierEndToEndTest : public LiveServerFixture {
 protected:
  // Members are constructed before this body runs, so app_ already exists when the services go in;
  // launch() comes later, in the test. The set holds plain pointers, and the fixture keeps
  // ownership of what they point to.
  CashierEndToEndTest() {
    // The fixture's services, with a store key: the sandbox store refuses payments without one.
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = http_.get();
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.plugins = &plugins_;
    services.settings.apiHost = baseUrl();
    services.settings.assetHost = baseUrl();
    services.settings.storeKey = "sandbox-store-key";
    GameServices::install(std::move(services));
    app_.makeWelcomeScene = [] { return engine::Scene::create(); };
  }
  // Runs before the base fixture's members are destroyed, so the purchase singleton is gone while
  // the services it was given still exist.
  ~CashierEndToEndTest() override { QuorvinPurchases::purgePurchase(); }

  static Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
  engine::Scene* scene() const { return director_.director()->getRunningScene(); }
  // Anything but exactly one row gives an empty string, which fails the comparison with a number
  // instead of indexing past the result.
  std::string serverCoins() {
    const auto rows = query("SELECT coins FROM accounts WHERE id = " + std::to_string(User::getInstance()->getUserId()));
    return rows.size() == 1 ? rows[0][0] : "";
  }
  bool rowsArrived(const LeaderboardLayer* board) {
    return pumpUntil([&] { return board->getList()->getItemCount() > 0; });
  }
  // The own row is the selected one. Its label children are walked in order and each overwrites
  // the last, so the result is the text of the final label; without a selected row it is empty.
  static std::string ownScore(const LeaderboardLayer* board) {
    const int own = board->getList()->getSelectedItemIndex();
    if (own < 0) return "";
    std::string score;
    for (engine::Node* child : board->getList()->getItem(own)->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) score = label->getString();
    }
    return score;
  }

  AppDelegate app_;
};

// From the lobby's buy button: the cashier fills from the sandbox store, BUY pays for the fourth
// pack from the top, the chips reach the wallet at once and the server's account after the next
// sync; the leaderboard then shows the player's own row with that balance, and a posted score on a
// board of its own.
TEST_F(CashierEndToEndTest, ABoughtPackReachesTheWalletTheAccountAndTheLeaderboard) {
  ASSERT_TRUE(app_.launch());
  User* user = User::getInstance();
  user->loginAsGuest();
  ASSERT_TRUE(pumpUntil([&] { return user->isLoggedIn(); }));
  ASSERT_TRUE(pumpUntil([] { return !QuorvinPurchases::getInstance()->hasError(); })) << "the catalogue";
  const uint64_t before = user->getCoins();

  store_.setIntegerForKey("last_daily_bonus", Utils::getEpochDay());
  MainMenuLayer* lobby = MainMenuLayer::create({});
  scene()->addChild(lobby);
  director_.tap(centreOf(lobby->getBuyButton()));
  director_.step();
  auto* cashier = dynamic_cast<CashierLayer*>(scene()->getChildByTag(AppDelegate::kCashierTag));
  ASSERT_NE(cashier, nullptr);
  ASSERT_EQ(cashier->getProductIds().size(), 14u);
  ASSERT_TRUE(cashier->getBuyButton()->isVisible());
  // The credited purchase takes the cashier off the scene, which could free it; this reference
  // keeps it alive for the getParent() check below.
  engine::RefPtr<CashierLayer> keep(cashier);

  director_.tap(centreOf(cashier->getBuyButton()));
  // Waits for a change of any size, so a wrong amount fails at once in the next check with both
  // values shown, not as a timeout.
  ASSERT_TRUE(pumpUntil([&] { return user->getCoins() != before; }));
  EXPECT_EQ(user->getCoins(), before + 2'000'000);
  EXPECT_EQ(cashier->getParent(), nullptr) << "a credited purchase closes the cashier";
  // Whatever else the store might still deliver arrives meanwhile.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) director_.director()->getMainThreadQueue().runPending();
  EXPECT_EQ(user->getCoins(), before + 2'000'000);

  user->sync();
  ASSERT_TRUE(pumpUntil([&] { return !user->isSyncInFlight(); }));
  EXPECT_EQ(serverCoins(), std::to_string(before + 2'000'000));

  user->addLeaderboardScore("teenpatti_hands", 3);
  // The server must have received the score before the board is created, or the board could fetch
  // its rows too early to contain it.
  ASSERT_TRUE(pumpUntil([&] { return serverRequestsMatching("/leaderboard/add") == 1; }));
  LeaderboardLayer* board = LeaderboardLayer::create();
  board->addSection("teenpatti_hands", "HANDS");
  scene()->addChild(board, 500);
  ASSERT_TRUE(rowsArrived(board));
  EXPECT_EQ(ownScore(board), Utils::currency(static_cast<double>(before + 2'000'000)));
  board->getTabPanel()->selectTab(1);
  // Waits for the value and not for rows, because the list was already filled by the first section
  // and a row count would prove nothing.
  ASSERT_TRUE(pumpUntil([&] { return ownScore(board) == "3"; })) << ownScore(board);
}

}  // namespace
}  // namespace core_integration
