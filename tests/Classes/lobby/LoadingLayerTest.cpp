/*
 * Follows the loading screen from a card's action to the game or back to the lobby. The screen
 * first needs the game's pack, either installed or downloaded, then a table address from the card
 * or from a search on the master server, and then it opens the game. Slots need no table and open
 * at once, while Teen Patti waits for a tap. Tests set the stored pack version before launching,
 * because the screen decides on a download as it starts, and then answer the search or fail the
 * download themselves.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/HttpRequest.h"
#include "lobby/LoadingLayer.h"
#include "lobby/MainMenuLayer.h"
#include "slots/SlotLayer.h"
#include "slots/SlotsUILayer.h"

#include "teenpatti/TeenpattiLayer.h"
#include "ui/QVEffects.h"

namespace lobby_test {
namespace {

using Action = LobbyPacket2::CardAction;

// Logs in before each test, because the table search carries the user id and secret of the
// account.
class LoadingLayerTest : public LobbyFixture {
 protected:
  LoadingLayerTest() { logIn(); }
  static Action game(LobbyPacket2::GameType type) {
    Action action;
    action.set_type(LobbyPacket2::GAME);
    action.set_game(type);
    return action;
  }
  static void addArg(Action& action, const std::string& key, const std::string& value) {
    auto* arg = action.add_arg();
    arg->set_key(key);
    arg->set_value(value);
  }
  // Puts the screen in a scene of its own and runs one frame so that the replacement takes effect.
  // The result comes from a search of the scene, so it can be null and callers that use it check
  // first.
  LoadingLayer* launch(const Action& action) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(LoadingLayer::create(action));
    director_.director()->replaceScene(scene);
    nextFrame();
    return find<LoadingLayer>();
  }
  // Returns text only when label and background are both visible, so a message left in a hidden
  // strip does not count as shown.
  std::string snackbar() const {
    QVEffects* effects = QVEffects::getInstance();
    engine::Label* label = effects ? effects->getSnackbarSmallLabel() : nullptr;
    return label && label->isVisible() && effects->getSnackbarBackground()->isVisible() ? label->getString() : "";
  }
  // Marks a pack as installed by storing its version under the key the screen reads; no files are
  // placed. A pack without such an entry is downloaded.
  void install(const std::string& pack, int version) { store_.setIntegerForKey("a_status_" + pack, version); }
};

TEST_F(LoadingLayerTest, AnInstalledTeenPattiPackFindsATableThenPromptsAfterASecond) {
  install("teenpatti", 5);
  Action action = game(LobbyPacket2::TEENPATTI);
  addArg(action, "boot", "100");
  LoadingLayer* loading = launch(action);
  ASSERT_TRUE(loading);
  EXPECT_TRUE(loading->isPackReady());
  // Two outcomes mean no download: no downloader was made at all, or the latest one was given no
  // task.
  EXPECT_TRUE(downloaders_.empty() || downloaders_.back()->created().empty()) << "no download";
  // The action was built without assets, so the loading screen has added the pack name itself.
  EXPECT_EQ(loading->getAction().assets(0), "teenpatti");
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("teenpatti/sprites.plist"));

  auto search = pendingTo("/master/findtable");
  ASSERT_EQ(search.size(), 1u);
  // The table search proves the account with its secret, which the log line leaves out.
  EXPECT_EQ(search[0]->getUrl(),
            "http://api.test/master/findtable?game=teenpatti&version=10&uid=42&boot=100&secret=s3cret");
  EXPECT_TRUE(anyLogLineContains("FIND_TABLE http://api.test/master/findtable?game=teenpatti"));
  // The request must carry the secret but the log must not, so a change to how the address is
  // logged has to keep leaving it out.
  EXPECT_FALSE(anyLogLineContains("s3cret"));
  http_.respond(search[0], 200, R"({"url":"ws://127.0.0.1:9/teenpatti/1"})");
  EXPECT_EQ(loading->getTableAddress(), "ws://127.0.0.1:9/teenpatti/1");

  // 0.9 s is just short of the one second before the prompt and the next 0.2 s pass it. The last
  // 0.5 s let the strip finish its slide, since its text only counts once it is visible.
  director_.advance(0.9f);
  EXPECT_NE(snackbar(), "CLICK ANYWHERE TO CONTINUE");
  director_.advance(0.2f);
  director_.advance(0.5f);  // the strip slides in
  EXPECT_EQ(snackbar(), "CLICK ANYWHERE TO CONTINUE");

  director_.tap(engine::Vec2(300, 300));
  nextFrame();
  TeenpattiLayer* table = find<TeenpattiLayer>();
  ASSERT_TRUE(table) << "the table screen replaces the loading screen";
  EXPECT_EQ(table->getServerUrl(), "ws://127.0.0.1:9/teenpatti/1");
}

TEST_F(LoadingLayerTest, ACardWithAnAddressSkipsTheSearch) {
  install("roulette", 4);
  Action action = game(LobbyPacket2::ROULETTE);
  action.set_url("ws://tables.test/roulette/3");
  LoadingLayer* loading = launch(action);
  ASSERT_TRUE(loading);
  EXPECT_TRUE(pendingTo("/master/findtable").empty());
  EXPECT_EQ(loading->getTableAddress(), "ws://tables.test/roulette/3");
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("roulette/items.plist"));
}

TEST_F(LoadingLayerTest, SlotsOpenTheMachineTheCardNamesAtOnce) {
  Action action = game(LobbyPacket2::SLOTS);
  // Without a "type" argument the machine falls back to "classic".
  EXPECT_EQ(LoadingLayer::create(action)->machine(), "classic");
  addArg(action, "type", "wheel");
  addArg(action, "type", "classic");  // the last one wins
  // The card's minimum becomes the line bet of the machine, checked at the end on the control bar.
  action.set_min_coins(250);
  LoadingLayer* loading = launch(action);
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->machine(), "classic");
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("slots/classic/symbols.plist"));
  // No server is searched for slots; the fixed text "ok" stands where a table address would be and
  // lets the launch go on.
  EXPECT_EQ(loading->getTableAddress(), "ok");
  nextFrame();
  SlotLayer* slots = find<SlotLayer>();
  ASSERT_TRUE(slots) << "launched at once, no prompt";
  EXPECT_EQ(slots->getMachineName(), "classic");
  EXPECT_EQ(slots->getControlBar()->getLineBet(), 250u);
}

TEST_F(LoadingLayerTest, TheRummySearchCarriesTheEncodedArguments) {
  install("rummy", 2);
  Action action = game(LobbyPacket2::RUMMY);
  addArg(action, "boot", "100");
  addArg(action, "mode", "a b");
  LoadingLayer* loading = launch(action);
  // Arguments keep the order in which they were added, and the space in "a b" becomes %20. In the
  // search address they stand between the user id and the secret.
  EXPECT_EQ(loading->encodedArgs(), "boot=100&mode=a%20b");
  auto search = pendingTo("/master/findtable");
  ASSERT_EQ(search.size(), 1u);
  EXPECT_TRUE(search[0]->getUrl().ends_with("game=rummy&version=10&uid=42&boot=100&mode=a%20b&secret=s3cret"))
      << search[0]->getUrl();
}

TEST_F(LoadingLayerTest, NoTableAndAFailedPackGoBackToTheLobbyWithTheirMessages) {
  struct Case {
    const char* what;
    long status;
    std::string body;
  };
  // A refused request, a body that is not JSON and JSON without a "url" end the same way: one
  // dialog and a return to the lobby.
  const Case cases[] = {{"a refusal", 503, "{}"}, {"not JSON", 200, "ws://x"}, {"no url", 200, R"({"address":"x"})"}};
  install("teenpatti", 5);
  for (const Case& c : cases) {
    // Cleared on each pass so that the count of one belongs to this case alone.
    dialogs_.shown.clear();
    launch(game(LobbyPacket2::TEENPATTI));
    auto search = pendingTo("/master/findtable");
    ASSERT_EQ(search.size(), 1u) << c.what;
    http_.respond(search[0], c.status, c.body);
    ASSERT_EQ(dialogs_.shown.size(), 1u) << c.what;
    EXPECT_EQ(dialogs_.shown[0].text, "All tables are busy. Please try again later.");
    EXPECT_EQ(dialogs_.shown[0].title, "No Table Found");
    nextFrame();
    EXPECT_TRUE(find<MainMenuLayer>()) << c.what;
  }

  dialogs_.shown.clear();
  // This pack was never marked as installed, so the screen starts a download instead of a search.
  LoadingLayer* loading = launch(game(LobbyPacket2::VIDEOPOKER));
  ASSERT_TRUE(loading);
  EXPECT_FALSE(loading->isPackReady());
  ASSERT_FALSE(downloaders_.empty());
  ASSERT_EQ(downloaders_.back()->running().size(), 1u);
  EXPECT_EQ(downloaders_.back()->running()[0].requestURL, "http://assets.test/packs/3/videopoker.zip");
  // Failing the one running download must give the server message and not the one about busy
  // tables.
  downloaders_.back()->fail(downloaders_.back()->running()[0].identifier, "gone");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "There is some problem with our servers. Please try again later.");
  EXPECT_EQ(dialogs_.shown[0].title, "Server Error");
  nextFrame();
  EXPECT_TRUE(find<MainMenuLayer>());
}

TEST_F(LoadingLayerTest, AnAnswerAfterTheScreenHasGoneIsIgnored) {
  install("teenpatti", 5);
  LoadingLayer* loading = launch(game(LobbyPacket2::TEENPATTI));
  // Replacing the scene would otherwise release the screen, so this reference makes the late
  // answer arrive at an object that still exists but is no longer shown.
  engine::RefPtr<LoadingLayer> kept(loading);
  auto search = pendingTo("/master/findtable");
  ASSERT_EQ(search.size(), 1u);
  director_.director()->replaceScene(engine::Scene::create());
  nextFrame();
  // JSON without a "url" would bring up the "No Table Found" dialog on a screen still in place, so
  // an empty dialog list shows that the answer was dropped.
  http_.respond(search[0], 200, "{}");
  EXPECT_TRUE(dialogs_.shown.empty());
}

}  // namespace
}  // namespace lobby_test
