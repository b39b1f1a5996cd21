/*
 * Drives the main menu through whole visits: it opens the layer in a running scene, answers its
 * HTTP requests by hand and checks the widgets, the store and the recorded calls. Time moves only
 * when a test advances the director, so fades, retries and timeouts can be stopped midway. Login
 * and coins are put in the store before the menu opens, because the daily wheel and the purchase
 * prompt depend on what it finds there. Most tests build their cards as app cards, whose package
 * name doubles as a label in the checks.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/Analytics.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/services/HttpRequest.h"
#include "lobby/BonusWheelLayer.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/OBCardNode.h"
#include "core/Utils.h"

namespace lobby_test {
namespace {

class MainMenuLayerTest : public LobbyFixture {
 protected:
  // A balance above zero keeps the purchase prompt away; the tests that need another amount set it
  // before opening the menu.
  MainMenuLayerTest() {
    logIn();
    setCoins(5000);
  }
  // An empty list opens the main lobby, slots. The requests are pending once this returns, and no
  // cards appear until a test answers them.
  MainMenuLayer* open(const std::vector<std::string>& lobbies = {}) {
    MainMenuLayer* lobby = MainMenuLayer::create(lobbies);
    director_.director()->getRunningScene()->addChild(lobby);
    return lobby;
  }
  static LobbyPacket2 lobbyOf(std::initializer_list<LobbyPacket2::Card> cards) {
    LobbyPacket2 lobby;
    lobby.set_type(LobbyPacket2::SLOTS);
    for (const auto& card : cards) *lobby.add_card() = card;
    return lobby;
  }
  // An app card's action only opens a store address, which the device double records, so a tap can
  // be checked without a change of scene.
  static LobbyPacket2::Card app(const std::string& package, int x = 1, int y = 1) {
    LobbyPacket2::Card card = makeCard(LobbyPacket2::APP, LobbyPacket2::SLOTS, x, y);
    card.mutable_action()->set_android_package(package);
    return card;
  }
  void raise(const char* event) { director_.director()->getEventDispatcher()->dispatchCustomEvent(event); }
  // Both the kind of event and its name argument must match, because other events may carry the
  // same name.
  bool sceneOpened(const std::string& name) const {
    for (const auto& event : quorvin::Analytics::getInstance()->packet().event()) {
      if (event.event() != com::quorvinlabs::LogPacket_Event_SCENE_OPEN) continue;
      for (const auto& arg : event.arg()) {
        if (arg.name() == "name" && arg.value() == name) return true;
      }
    }
    return false;
  }
  // The card's point in the window, from its centre in the container.
  static engine::Vec2 centreOf(const OBCardNode* card) {
    // The bounding box is in the coordinates of the card's parent, so the parent and not the card
    // converts the point. The result includes the current scroll offset and has to be taken again
    // after scrolling.
    const engine::Rect box = card->getBoundingBox();
    return card->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
  }
};

TEST_F(MainMenuLayerTest, EntryAsksForTheLobbyAndPlayersAppliesTheMessageAndPlaysTheMusic) {
  MainMenuLayer* lobby = open();
  EXPECT_EQ(lobby->getLobbyStack(), std::vector<std::string>{"slots"});
  EXPECT_EQ(lobby->getMessageLabel()->getString(), "Loading ...");
  EXPECT_TRUE(lobby->getMenuButton()->isVisible());
  EXPECT_FALSE(lobby->getBackButton()->isVisible());
  EXPECT_EQ(lobby->getLogoName(), "slots");
  EXPECT_TRUE(sceneOpened("lobby"));
  const auto& calls = audio_.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "playBackgroundMusic sound/lobby1.mp3 loop"), calls.end());

  ASSERT_EQ(pendingTo("/lobby4/").size(), 1u);
  EXPECT_EQ(pendingTo("/lobby4/")[0]->getUrl(), "http://api.test/lobby4/slots/version");
  // The players request runs beside the lobby's version request, and the count and its caption
  // stay hidden until it is answered.
  auto players = pendingTo("/master/players");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]->getUrl(), "http://api.test/master/players");
  EXPECT_FALSE(lobby->getPlayersCount()->isVisible());
  http_.respond(players[0], 200, "7,777");
  EXPECT_TRUE(lobby->getPlayersCount()->isVisible());
  EXPECT_TRUE(lobby->getPlayersCaption()->isVisible());
  EXPECT_EQ(lobby->getPlayersCount()->getString(), "7,777");

  LobbyPacket2 message = lobbyOf({app("a"), app("b")});
  message.set_rating_b(9);  // without rating_a it is not stored
  message.set_bonus_amount(750);
  message.set_bonus_duration(60);
  message.add_plist("lobby/cards.plist");
  const std::string dataUrl = "http://api.test/lobby4/slots?parent=slots&platform=android";
  // The version comes first, and only its answer brings the data request, so at any moment just
  // one lobby request is pending. serveLobby then has only the data left to answer.
  http_.respond(pendingTo("/lobby4/")[0], 200, "3");
  ASSERT_EQ(pendingTo("/lobby4/").size(), 1u);
  EXPECT_EQ(pendingTo("/lobby4/")[0]->getUrl(), dataUrl);
  serveLobby(message);
  EXPECT_FALSE(lobby->getMessageLabel()->isVisible());
  EXPECT_EQ(lobby->getCards().size(), 2u);
  EXPECT_EQ(store_.getIntegerForKey("bonus_coins", 0), 750);
  EXPECT_EQ(store_.getIntegerForKey("bonus_mins", 0), 60);
  // The fallback of -5 comes back only if nothing was stored, so it shows that the 9 in the
  // message was dropped.
  EXPECT_EQ(store_.getIntegerForKey("rating_b", -5), -5);

  lobby->removeFromParent();
  EXPECT_NE(std::find(audio_.calls().begin(), audio_.calls().end(), "stopBackgroundMusic"), audio_.calls().end());
}

TEST_F(MainMenuLayerTest, TheGridFillsTwoRowsColumnByColumnAndFadesNewCardsIn) {
  MainMenuLayer* lobby = open();
  // The two big cards take columns 0-1 and 2-3, and the small one the upper row of column 4. A
  // column starts at 260 times its index plus 10, which gives 10, 530 and 1050. A card of span 2
  // is 240 + 260 = 500 high and so sits at 520 - 10 - 500 = 10; one of span 1 sits at 520 - 10 -
  // 240 = 270.
  serveLobby(lobbyOf({app("big1", 2, 2), app("big2", 2, 2), app("small"), app("tall", 1, 3)}));
  const auto& cards = lobby->getCards();
  ASSERT_EQ(cards.size(), 4u);
  // unit 240, cells 260 apart; the container is 520 high, its cards' tops 10 below its top.
  EXPECT_EQ(cards[0]->getPosition(), engine::Vec2(10, 10));
  EXPECT_EQ(cards[1]->getPosition(), engine::Vec2(530, 10));
  EXPECT_EQ(cards[2]->getPosition(), engine::Vec2(1050, 270));
  EXPECT_FALSE(cards[3]->isVisible()) << "three rows never fit";
  // The card that does not fit adds no column: five columns make 1300, wider than the window, so
  // the grid scrolls.
  EXPECT_FLOAT_EQ(lobby->getContainer()->getContentSize().width, 5 * 260);

  EXPECT_EQ(cards[0]->getOpacity(), 0);
  director_.advance(0.1f);
  EXPECT_GT(cards[0]->getOpacity(), 0);
  EXPECT_EQ(cards[1]->getOpacity(), 0) << "the second card waits 0.2 s";
  // Now 0.3 s have passed since the cards came, beyond the second card's delay of 0.2 s.
  director_.advance(0.2f);
  EXPECT_GT(cards[1]->getOpacity(), 0);
  director_.advance(1.5f);
  // The loop stops before the fourth card, which is hidden.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cards[i]->getOpacity(), 255) << i;

  // Removing a card moves the others in 0.2 s; a narrow grid is as wide as the window.
  lobby->removeCard(cards[0].get(), true);
  // With the first card gone, the other big card moves to column 0 and the small one to column 2.
  // Three columns need only 780, so the window's 1024 becomes the width.
  director_.advance(0.2f);
  EXPECT_EQ(lobby->getCards()[0]->getPosition(), engine::Vec2(10, 10));
  EXPECT_FLOAT_EQ(lobby->getContainer()->getContentSize().width, 1024);
}

TEST_F(MainMenuLayerTest, RankedCardsSortAmongTheirPlacesAndAnEmptyLobbyOffersTryAgain) {
  // The rank goes into the card's filter; a card made by app alone has none and counts as fixed.
  const auto ranked = [](const std::string& name, uint64_t rank) {
    LobbyPacket2::Card card = app(name);
    card.mutable_filter()->set_rank_coin(rank);
    return card;
  };
  setCoins(1000);
  MainMenuLayer* lobby = open();
  // The ranked cards share places 0, 2 and 3, where they stood in the message, and fill them as
  // 1000, 1200 and 9000. The card without a rank keeps place 1.
  serveLobby(lobbyOf({ranked("far", 9000), app("fixed"), ranked("near", 1200), ranked("exact", 1000)}));
  std::vector<std::string> order;
  for (const auto& card : lobby->getCards()) order.push_back(card->getCard().action().android_package());
  EXPECT_EQ(order, (std::vector<std::string>{"exact", "fixed", "near", "far"}));

  MainMenuLayer* empty = MainMenuLayer::create({"more"});
  director_.director()->getRunningScene()->addChild(empty);
  // The first lobby's requests were all answered above, so this empty message goes to the second
  // lobby alone.
  serveLobby(lobbyOf({}));
  EXPECT_TRUE(empty->getMessageLabel()->isVisible());
  EXPECT_EQ(empty->getMessageLabel()->getString(), "Please check your internet connection and try again.");
  EXPECT_TRUE(empty->getTryAgain()->isVisible());
  // The y axis points up, so the button's top edge lies 10 below the message's bottom edge.
  EXPECT_NEAR(empty->getTryAgain()->getBoundingBox().getMaxY(),
              empty->getMessageLabel()->getBoundingBox().getMinY() - 10, 0.01);
}

TEST_F(MainMenuLayerTest, BonusBadgeCountsDownTheWheelComesOnceADayAndAnEmptyWalletAsksToBuy) {
  store_.setIntegerForKey("bonus_mins", 120);
  MainMenuLayer* lobby = open();
  const engine::Rect badge = lobby->getBonusBadge()->getBoundingBox();
  // The label's box is read at each call because its width changes with the text, while the badge
  // is measured once and has to hold both texts.
  auto inBadge = [&] {
    const engine::Rect label = lobby->getBonusLabel()->getBoundingBox();
    return label.getMinX() >= badge.getMinX() && label.getMaxX() <= badge.getMaxX();
  };
  EXPECT_EQ(lobby->getBonusLabel()->getString(), "FREE");
  EXPECT_TRUE(inBadge()) << "FREE";
  // The bonus returns after 120 minutes. Putting the last one 90 minutes back, in seconds, leaves
  // 30, shown as 00:30; before that no bonus was on record and the badge said FREE.
  store_.setDoubleForKey("last_bonus", director_.director()->now() - 90 * 60);
  // The store change alone does not alter the label, so the bottom bar is laid out again by hand.
  lobby->layoutBottom();
  EXPECT_EQ(lobby->getBonusLabel()->getString(), "00:30");
  EXPECT_TRUE(inBadge()) << "00:30";
  // Opening the menu has already offered the wheel and noted today's number, which is what keeps a
  // second menu from offering it again.
  EXPECT_EQ(store_.getIntegerForKey("last_daily_bonus", -1), Utils::getEpochDay());
  BonusWheelLayer* wheel = find<BonusWheelLayer>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->getParent(), lobby);
  EXPECT_EQ(wheel->getLocalZOrder(), 100);
  EXPECT_EQ(raised("qv_buy_chips"), 0);

  // Bar: buy + 141 + coin + balance + 30, the avatar inside, the badge on its right.
  const float bar = lobby->getBuyButton()->getBoundingBox().size.width + 141 +
                    lobby->getCoinIcon()->getBoundingBox().size.width +
                    lobby->getBalanceLabel()->getBoundingBox().size.width + 30;
  EXPECT_FLOAT_EQ(lobby->getProfileBar()->getContentSize().width, bar);
  // The badge starts 5 inside the bar's right end, so the two overlap slightly.
  EXPECT_NEAR(lobby->getBonusBadge()->getBoundingBox().getMinX(), bar - 5, 0.01);
  EXPECT_EQ(lobby->getBalanceLabel()->getString(), "5K");

  clearRaised();
  // The wheel is a child of the first menu and leaves with it, so the lookup below speaks for the
  // second menu alone. The raised events were cleared for the same reason.
  lobby->removeFromParent();
  setCoins(0);
  open();
  EXPECT_EQ(raised("qv_buy_chips"), 1);
  EXPECT_EQ(find<BonusWheelLayer>(), nullptr) << "the wheel is offered once a day";
}

// At 5:4, 4:3, 16:9 and 19.5:9, with counts short and long and after the balance has grown to its
// widest, the players-online labels overlap no other widget of the bars and stay inside the window;
// where there is room (the wide windows with a count as long as the placeholder's) they sit as the
// layout puts them, 60 left of the leaderboard button.
TEST_F(MainMenuLayerTest, ThePlayersOnlineLabelsStayClearOfTheBarsAtEveryAspect) {
  // With a height of 768 these widths give the four aspects: 960 / 768 is 5:4 and 1664 / 768 is
  // 19.5:9.
  for (float width : {960.0f, 1024.0f, 1365.0f, 1664.0f}) {
    for (const char* count : {"1", "5,120", "1,234,567"}) {
      SCOPED_TRACE(std::to_string(width) + " " + count);
      // The window is resized before the menu is created, so the menu lays itself out for the new
      // size from the start.
      director_.view()->setFrameSize(engine::Size(width, 768));
      setCoins(5);
      MainMenuLayer* lobby = open();
      // The newest request belongs to the menu just opened.
      http_.respond(pendingTo("/master/players").back(), 200, count);
      setCoins(987654321);
      // The menu was laid out with a balance of 5, so the event makes it widen the profile bar
      // after the count is in place. This is the case in which the labels could be run over.
      raise("qv_money_changed");
      // One rectangle around count and caption lets each widget be tested against both labels at
      // once.
      const engine::Rect players =
          lobby->getPlayersCount()->getBoundingBox().unionWithRect(lobby->getPlayersCaption()->getBoundingBox());
      EXPECT_GE(players.getMinX(), 0);
      EXPECT_LE(players.getMaxX(), width);
      EXPECT_GE(players.getMinY(), 0);
      EXPECT_LE(players.getMaxY(), 768);
      const std::pair<const char*, const engine::Node*> widgets[] = {
          {"profile bar", lobby->getProfileBar()},
          {"badge", lobby->getBonusBadge()},
          {"leaderboard", lobby->getLeaderboardButton()},
          {"friends", lobby->getFriendsButton()},
          {"gift", lobby->getGiftButton()},
          {"settings", lobby->getSettingsButton()},
          {"menu", lobby->getMenuButton()},
          {"logo", lobby->getLogo()},
      };
      for (const auto& [name, widget] : widgets) {
        EXPECT_FALSE(players.intersectsRect(widget->getBoundingBox())) << name;
      }
      // The labels may shrink to make room, but not below this scale.
      EXPECT_GE(lobby->getPlayersCaption()->getScale(), 0.6f) << "readable";
      // count is a plain character pointer, so it is wrapped in a string to compare the text and
      // not the address.
      if (width >= 1365 && std::string(count) == "5,120") {
        EXPECT_FLOAT_EQ(lobby->getPlayersCount()->getBoundingBox().getMaxX(),
                        lobby->getLeaderboardButton()->getBoundingBox().getMinX() - 60);
      }
      lobby->removeFromParent();
    }
  }
}

TEST_F(MainMenuLayerTest, AResumeRecordLastsUntilItsTimeout) {
  // The last argument is a lifetime in seconds: loading a lobby straight away keeps the record,
  // and 61 seconds later the next load drops it.
  MainMenuLayer::setResumeURL(LobbyPacket2::TEENPATTI, "ws://table/1", 60);
  EXPECT_EQ(store_.getIntegerForKey("resume_game_type", -1), LobbyPacket2::TEENPATTI);
  open();
  serveLobby(lobbyOf({app("a")}));
  EXPECT_EQ(store_.getStringForKey("resume_url", ""), "ws://table/1");

  setWallClock(director_.director()->now() + 61);
  MainMenuLayer* again = open();
  again->load();
  serveLobby(lobbyOf({app("a")}));
  EXPECT_EQ(store_.getStringForKey("resume_url", "x"), "");
  MainMenuLayer::clearResumeURL();
  // Clearing writes -1 instead of removing the keys; the fallback of 0 would show a missing key.
  EXPECT_EQ(store_.getIntegerForKey("resume_game_type", 0), -1);
  EXPECT_DOUBLE_EQ(store_.getDoubleForKey("resume_timeout", 0), -1);
}

TEST_F(MainMenuLayerTest, DrillOpensAnInstalledSubLobbyDownloadsAMissingOneAndBackReturns) {
  store_.setIntegerForKey("a_status_teenpatti", 5);  // installed at its latest version
  MainMenuLayer* lobby = open();
  serveLobby(lobbyOf({makeCard(LobbyPacket2::DRILL, LobbyPacket2::TEENPATTI)}));
  // Runs the card's action directly, with no tap, so neither the fade nor the wheel matters here.
  lobby->getCards()[0]->doAction();
  EXPECT_EQ(lobby->getLobbyStack(), (std::vector<std::string>{"slots", "teenpatti"}));
  EXPECT_EQ(lobby->getLogoName(), "teenpatti");
  EXPECT_FALSE(lobby->getMenuButton()->isVisible());
  EXPECT_TRUE(lobby->getBackButton()->isVisible());
  ASSERT_EQ(pendingTo("/lobby4/teenpatti").size(), 1u);
  serveLobby(lobbyOf({app("a")}));

  lobby->backClicked(true);
  EXPECT_TRUE(played("sound/click_soft.mp3"));
  EXPECT_EQ(lobby->getLobbyStack(), std::vector<std::string>{"slots"});
  // Back never empties the stack: with one lobby left it changes nothing.
  lobby->backClicked(false);
  EXPECT_EQ(lobby->getLobbyStack(), std::vector<std::string>{"slots"}) << "the main lobby stays";

  // A sub-lobby whose pack is missing downloads it first; a failure reloads the current lobby.
  serveLobby(lobbyOf({app("a")}));
  // Unlike teenpatti above, no installed status was stored for rummy, so the drill has to fetch
  // its pack. The cards go at once, but the stack gains no entry when the download fails.
  lobby->drill("rummy");
  EXPECT_TRUE(lobby->getCards().empty());
  EXPECT_EQ(lobby->getMessageLabel()->getString(), "Loading ...");
  ASSERT_FALSE(downloaders_.empty());
  ASSERT_EQ(downloaders_.back()->running().size(), 1u);
  EXPECT_NE(downloaders_.back()->running()[0].requestURL.find("/2/rummy.zip"), std::string::npos);
  downloaders_.back()->fail(downloaders_.back()->running()[0].identifier, "refused");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "We had some error connecting with the server");
  EXPECT_EQ(dialogs_.shown[0].title, "Try again Later");
  EXPECT_EQ(lobby->getLobbyStack(), std::vector<std::string>{"slots"});
  // No lobby request has been answered since the failure, so the one card can only come from what
  // was kept of the earlier answer.
  EXPECT_EQ(lobby->getCards().size(), 1u) << "the main lobby again, from its cache";
}

TEST_F(MainMenuLayerTest, ATapOnACardRunsItADragThatStartsOnItDoesNot) {
  store_.setIntegerForKey("last_daily_bonus", Utils::getEpochDay());  // no wheel over the cards
  MainMenuLayer* lobby = open();
  serveLobby(lobbyOf({app("first"), app("second")}));
  // Lets the fade-in finish, so that the opacity checked after the drag reflects the press alone.
  director_.advance(2);
  const engine::Vec2 first = centreOf(lobby->getCards()[0].get());

  // The drag starts on the card and moves 200 to the left, far enough to count as scrolling and
  // cancel the press.
  director_.drag(first, first + engine::Vec2(-200, 0), 6);
  director_.advance(1);
  EXPECT_TRUE(device_.openedUrls.empty());
  EXPECT_EQ(lobby->getCards()[0]->getOpacity(), 255) << "the press is cancelled";

  // The drag may have moved the container, so the offset is reset before the second card's point
  // is worked out.
  lobby->getScrollView()->setContentOffset(engine::Vec2::ZERO);
  director_.tap(centreOf(lobby->getCards()[1].get()));
  EXPECT_EQ(device_.openedUrls, std::vector<std::string>{"market://details?id=second"});
}

TEST_F(MainMenuLayerTest, AFailedLobbyDownloadReportsAndOffersTryAgain) {
  MainMenuLayer* lobby = open();
  // The lobby retries after a failure, so each round fails what is pending and lets 2 s pass for
  // the next try. The limit of 20 rounds ends the test even if the button never appears.
  for (int round = 0; round < 20 && !lobby->getTryAgain()->isVisible(); ++round) {
    // pendingTo returns a list of its own, so answering a request does not disturb the loop over
    // it.
    for (engine::HttpRequest* request : pendingTo("/lobby4/")) http_.respond(request, 500);
    director_.advance(2);
  }
  ASSERT_TRUE(lobby->getTryAgain()->isVisible());
  EXPECT_EQ(lobby->getMessageLabel()->getString(), "Please check your internet connection and try again.");
  bool disconnected = false;
  for (const auto& event : quorvin::Analytics::getInstance()->packet().event()) {
    disconnected = disconnected || event.event() == com::quorvinlabs::LogPacket_Event_DISCONNECTED;
  }
  EXPECT_TRUE(disconnected);
  lobby->getTryAgain()->activate();
  EXPECT_FALSE(lobby->getTryAgain()->isVisible());
  // Trying again starts one new request and does not bring back those that failed.
  EXPECT_EQ(pendingTo("/lobby4/").size(), 1u);
}

}  // namespace
}  // namespace lobby_test
