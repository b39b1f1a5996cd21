#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ScreenFixture.h"
#include "core/Utils.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/MenuLayerSide.h"
#include "ui/PopupLayer.h"
#include "ui/QVListLayer.h"
#include "ui/QVEffects.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerTutorial.h"

using com::quorvinlabs::VideoPokerGameType;
using engine::Rect;
using engine::Vec2;

namespace videopoker_test {
namespace {

constexpr auto kJacks = com::quorvinlabs::VIDEOPOKER_JACKS_OR_BETTER;
constexpr auto kDeuces = com::quorvinlabs::VIDEOPOKER_DEUCES_WILD;
constexpr const char* kFlip = "videopoker/sound/card_flip_1.mp3";
constexpr const char* kHeld = "videopoker/sound/held.mp3";
constexpr const char* kWin = "videopoker/sound/game_win.mp3";

class VideoPokerLayerTest : public ScreenFixture {
 protected:
  static int faceUp(const VideoPokerLayer* layer) {
    int count = 0;
    for (int i = 0; i < VideoPokerLayer::kCards; ++i) count += layer->getCardNode(i)->isRevealed() ? 1 : 0;
    return count;
  }
  static std::string hand(const VideoPokerLayer* layer) {
    std::string text;
    for (int i = 0; i < VideoPokerLayer::kCards; ++i) {
      if (i) text += ",";
      text += layer->getCardNode(i)->getCard()->spec();
    }
    return text;
  }
  void tapCard(const VideoPokerLayer* layer, int index) { director_.tap(centreOf(layer->getCardNode(index))); }

  // Deals `cards`, holds the cards at `holds`, draws `drawn` and waits for the hand to be judged.
  void playHand(StackedLayer* layer, const std::string& cards, const std::vector<int>& holds,
                const std::string& drawn) {
    layer->stackCards(cards);
    layer->dealClicked();
    director_.advance(1);
    ASSERT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Holding);
    for (int i : holds) tapCard(layer, i);
    layer->stackCards(drawn);
    layer->drawClicked();
    director_.advance(1);
    ASSERT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  }
};

TEST_F(VideoPokerLayerTest, DealTakesTheBetAndTurnsTheCardsOneByOneThenHolds) {
  setCoins(1000);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getBalanceValue()->getString(), "1K");
  EXPECT_TRUE(layer->getTitle()->isVisible());
  EXPECT_EQ(faceUp(layer), 0);

  layer->dealClicked();
  EXPECT_EQ(user()->getCoins(), 999u);
  EXPECT_EQ(layer->getBalanceValue()->getString(), "999");
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Dealing);
  EXPECT_TRUE(layer->getDealButton()->isVisible());
  EXPECT_FALSE(layer->getDealButton()->isEnabled());
  EXPECT_FALSE(layer->getDrawButton()->isVisible());
  EXPECT_FALSE(layer->getBetUpButton()->isEnabled());
  EXPECT_FALSE(layer->getBetDownButton()->isEnabled());
  EXPECT_FALSE(layer->getTitle()->isVisible());
  EXPECT_EQ(layer->getWinValue()->getString(), "0");
  EXPECT_EQ(layer->getFloatingBet()->getString(), "-1");
  EXPECT_EQ(layer->getFloatingBet()->getOpacity(), 255);
  EXPECT_EQ(layer->getDeck()->numCards(), 47);

  // First card at 0.5 s, then one every 0.1 s; the hold phase begins with the fifth.
  const float checks[] = {0.45f, 0.55f, 0.65f, 0.75f, 0.85f};
  float elapsed = 0;
  for (int expected = 0; expected < 5; ++expected) {
    director_.advance(checks[expected] - elapsed);
    elapsed = checks[expected];
    EXPECT_EQ(faceUp(layer), expected) << "at " << elapsed;
    for (int i = 0; i < expected; ++i) EXPECT_TRUE(layer->getCardNode(i)->isRevealed());
    EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Dealing);
  }
  director_.advance(0.1f);
  EXPECT_EQ(faceUp(layer), 5);
  EXPECT_EQ(playedCount(kFlip), 5);
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Holding);
  EXPECT_FALSE(layer->getDealButton()->isVisible());
  EXPECT_TRUE(layer->getDrawButton()->isVisible());
  EXPECT_TRUE(layer->getDrawButton()->isEnabled());

  // The floating bet rises and fades out with the wallet already lower.
  director_.advance(5);
  EXPECT_EQ(layer->getFloatingBet()->getOpacity(), 0);
  EXPECT_EQ(user()->getCoins(), 999u);
}

// Hands dealt one after another, drawn with nothing held: each as "card,card,card,card,card".
std::vector<std::vector<std::string>> playHands(VideoPokerLayer* layer, engine::testing::HeadlessDirector& director,
                                                int count) {
  std::vector<std::vector<std::string>> hands;
  for (int h = 0; h < count; ++h) {
    layer->dealClicked();
    director.advance(1);
    std::vector<std::string> hand;
    for (int i = 0; i < VideoPokerLayer::kCards; ++i) hand.push_back(layer->getCardNode(i)->getCard()->spec());
    hands.push_back(std::move(hand));
    layer->drawClicked();
    director.advance(1);
  }
  return hands;
}

// Many hands within one second of the wall clock (a --fast run deals them so): no place of the
// hand may repeat its card with a short period, and a seeded session deals the same hands again.
TEST_F(VideoPokerLayerTest, EveryDealIsShuffledAfreshAndASeededSessionDealsAlike) {
  setCoins(100'000);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  const auto hands = playHands(layer, director_, 16);
  for (int place = 0; place < VideoPokerLayer::kCards; ++place) {
    for (size_t period = 1; period <= 4; ++period) {
      bool repeats = true;
      for (size_t h = 0; h + period < hands.size(); ++h)
        repeats = repeats && hands[h][place] == hands[h + period][place];
      EXPECT_FALSE(repeats) << "place " << place << " repeats every " << period << " hands";
    }
  }
  layer->removeFromParent();

  const auto session = [&](uint32_t seed) {
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.audio = &audio_;
    services.plugins = &plugins_;
    services.settings.seed = seed;
    GameServices::install(std::move(services));
    engine::seedRandomEngine(seed + 1000);  // what drew before the screen does not count
    StackedLayer* screen = open(kJacks);
    auto dealt = screen ? playHands(screen, director_, 4) : decltype(hands){};
    if (screen) screen->removeFromParent();
    return dealt;
  };
  const auto first = session(7);
  ASSERT_EQ(first.size(), 4u);
  // On another second of the clock: nothing the clock seeds may reach the deals.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(session(7), first);
  EXPECT_NE(session(8), first);
}

TEST_F(VideoPokerLayerTest, HoldsToggleOnlyOnFaceUpCardsInTheHoldPhase) {
  setCoins(100);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  tapCard(layer, 0);  // before any deal: DEAL shows, the tap is not taken
  EXPECT_FALSE(layer->getCardNode(0)->isHeld());

  layer->dealClicked();
  director_.advance(0.55f);  // card 0 face up, the others face down, DEAL still showing
  tapCard(layer, 0);
  tapCard(layer, 3);
  EXPECT_FALSE(layer->getCardNode(0)->isHeld());
  EXPECT_FALSE(layer->getCardNode(3)->isHeld());
  EXPECT_EQ(playedCount(kHeld), 0);

  director_.advance(0.5f);
  ASSERT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Holding);
  tapCard(layer, 1);
  tapCard(layer, 3);
  tapCard(layer, 3);
  tapCard(layer, 4);
  EXPECT_EQ(playedCount(kHeld), 4);
  const bool held[] = {false, true, false, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->getCardNode(i)->isHeld(), held[i]) << i;

  // A touch that ends off the cards holds nothing; one that starts off a card and ends on it does.
  director_.tap(Vec2(5, 700));
  director_.drag(Vec2(5, 700), centreOf(layer->getCardNode(2)));
  EXPECT_TRUE(layer->getCardNode(2)->isHeld());
  EXPECT_EQ(playedCount(kHeld), 5);
}

TEST_F(VideoPokerLayerTest, DrawReplacesExactlyTheUnheldCards) {
  setCoins(100);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  layer->stackCards("2h,7c,9d,Js,Kh");
  layer->dealClicked();
  director_.advance(1);
  CardNode* kept[] = {layer->getCardNode(1), layer->getCardNode(3)};
  tapCard(layer, 1);
  tapCard(layer, 3);

  layer->stackCards("3s,5d,8c");
  layer->drawClicked();
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Drawing);
  EXPECT_FALSE(layer->getDrawButton()->isEnabled());
  EXPECT_EQ(hand(layer), "3s,7c,5d,Js,8c");
  EXPECT_EQ(layer->getCardNode(1), kept[0]);
  EXPECT_EQ(layer->getCardNode(3), kept[1]);
  EXPECT_EQ(faceUp(layer), 2);
  for (int i : {0, 2, 4}) EXPECT_FALSE(layer->getCardNode(i)->isHeld());

  // The three new cards turn at 0.5, 0.6 and 0.7 s; then the hand is judged.
  director_.advance(0.65f);
  EXPECT_EQ(faceUp(layer), 4);
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Drawing);
  // A touch on a turned card that is lifted only once the hand is over holds nothing.
  director_.touchDown(centreOf(layer->getCardNode(0)));
  director_.advance(0.1f);
  director_.touchUp(centreOf(layer->getCardNode(0)));
  EXPECT_FALSE(layer->getCardNode(0)->isHeld());
  EXPECT_EQ(faceUp(layer), 5);
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  EXPECT_TRUE(layer->getDealButton()->isVisible());
  EXPECT_TRUE(layer->getDealButton()->isEnabled());
  EXPECT_FALSE(layer->getDrawButton()->isVisible());
  EXPECT_TRUE(layer->getGameOverBlock()->isVisible());
  EXPECT_TRUE(layer->getBetUpButton()->isEnabled());
  EXPECT_EQ(playedCount(kFlip), 8);

  // Taps after the hand hold nothing; the title comes back 2.5 s after the judgement, even when a
  // DEAL in between finds the wallet short.
  tapCard(layer, 0);
  EXPECT_FALSE(layer->getCardNode(0)->isHeld());
  layer->setBet(1'000'000);
  layer->dealClicked();
  EXPECT_EQ(buyChips_, 1);
  director_.advance(2.4f);
  EXPECT_FALSE(layer->getTitle()->isVisible());
  director_.advance(0.2f);
  EXPECT_TRUE(layer->getTitle()->isVisible());
}

TEST_F(VideoPokerLayerTest, HoldingAllFiveDrawsNothingAndStillPays) {
  setCoins(100);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  layer->dealClicked();
  director_.advance(1);
  for (int i = 0; i < 5; ++i) tapCard(layer, i);
  const std::string dealt = hand(layer);
  const int left = layer->getDeck()->numCards();
  layer->drawClicked();
  director_.advance(0.55f);  // judged at the first step: every card is already face up
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  EXPECT_EQ(hand(layer), dealt);
  EXPECT_EQ(layer->getDeck()->numCards(), left);
  EXPECT_EQ(user()->getCoins(), static_cast<uint64_t>(99 + layer->getLastWin()));

  playHand(layer, "Qh,Qs,4c,4d,9h", {0, 1, 2, 3, 4}, "");
  EXPECT_EQ(hand(layer), "Qh,Qs,4c,4d,9h");
  EXPECT_EQ(layer->getLastWin(), 2);
}

TEST_F(VideoPokerLayerTest, PaysTheFirstRowFromTheTopThatAcceptsTheHand) {
  struct Case {
    VideoPokerGameType variant;
    const char* dealt;
    std::vector<int> holds;
    const char* drawn;
    const char* row;  // the name of the paying row; empty for a losing hand
    int64_t payout;
    bool bigWin;
  };
  const Case cases[] = {
      {kJacks, "Th,Jh,Qh,Kh,Ah", {0, 1, 2, 3, 4}, "", "ROYAL FLUSH", 800, true},
      {kJacks, "Ks,Kd,3c,3h,9s", {0, 1, 2, 3}, "3d", "FULL HOUSE", 9, true},
      {kJacks, "Js,4d,8c,2h,9s", {0}, "Jd,5c,6h,Ts", "JACKS OR BETTER", 1, false},
      {kJacks, "9h,9d,Ac,4c,6s", {0, 1}, "2s,7d,Kc", "", 0, false},
      {kJacks, "5s,5d,5c,Kh,2s", {0, 1, 2}, "Ks,5h", "QUADS", 25, true},
      // A wild deuce ("2z": the deck turns them wild) makes four kings: paid as QUADS, exactly 5 x bet, which is no big
      // win.
      {kDeuces, "2z,Ks,Kd,Kc,7c", {0, 1, 2, 3}, "8d", "QUADS", 5, false},
      {kDeuces, "2z,2z,2z,2z,7c", {0, 1, 2, 3, 4}, "", "FOUR DEUCES", 200, true},
      {kDeuces, "Qh,Qd,4s,7c,9d", {0, 1}, "3h,8s,Jc", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dealt);
    setCoins(1000);
    StackedLayer* layer = open(c.variant);
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < 3; ++i) layer->rightClicked();  // 1 -> 2 -> 5 -> 10
    ASSERT_EQ(layer->getBet(), 10);
    audio_.clearCalls();
    playHand(layer, c.dealt, c.holds, c.drawn);

    const int64_t win = 10 * c.payout;
    EXPECT_EQ(layer->getLastWin(), win);
    EXPECT_EQ(user()->getCoins(), static_cast<uint64_t>(1000 - 10 + win));
    EXPECT_EQ(layer->getWinValue()->getString(), Utils::currency(static_cast<double>(win)));
    EXPECT_EQ(layer->getBalanceValue()->getString(), Utils::currency(static_cast<double>(1000 - 10 + win)));
    EXPECT_EQ(playedCount(kWin), c.payout > 0 ? 1 : 0);
    const int row = layer->getHighlightedRow();
    const auto& rows = layer->getPaytableRows();
    if (*c.row) {
      ASSERT_GE(row, 0);
      EXPECT_EQ(rows[static_cast<size_t>(row)].name->getString(), c.row);
      EXPECT_EQ(rows[static_cast<size_t>(row)].name->getColor(), engine::Color3B::BLACK);
      EXPECT_EQ(rows[static_cast<size_t>(row)].payout->getColor(), engine::Color3B::BLACK);
    } else {
      EXPECT_EQ(row, -1);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].highlight->isVisible(), static_cast<int>(i) == row) << i;
    }
    QVEffects* effects = QVEffects::getInstance();
    const bool bigWinShown = effects->getBigWinTitle() && effects->getBigWinTitle()->isVisible();
    EXPECT_EQ(bigWinShown, c.bigWin);

    // The next deal clears the highlight.
    layer->dealClicked();
    for (const auto& line : rows) EXPECT_FALSE(line.highlight->isVisible());
    EXPECT_EQ(layer->getHighlightedRow(), -1);
    layer->removeFromParent();
    director_.advance(5);  // the big win goes
  }
}

TEST_F(VideoPokerLayerTest, BetLadderStartsAtOneAndClimbsWithoutALimit) {
  setCoins(1000);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  const auto& rows = layer->getPaytableRows();
  EXPECT_EQ(layer->getBet(), 1);
  EXPECT_EQ(layer->getBetValue()->getString(), "1");
  EXPECT_FALSE(layer->getBetDownButton()->isEnabled());
  EXPECT_EQ(rows.back().payout->getString(), "800");

  layer->leftClicked();
  EXPECT_EQ(layer->getBet(), 1);
  EXPECT_EQ(playedCount("videopoker/sound/bet.mp3"), 1);

  const int64_t ladder[] = {2, 5, 10, 20, 50, 100};
  for (int64_t bet : ladder) {
    layer->rightClicked();
    EXPECT_EQ(layer->getBet(), bet);
    EXPECT_TRUE(layer->getBetDownButton()->isEnabled());
  }
  EXPECT_EQ(rows.back().payout->getString(), "80,000");
  EXPECT_EQ(rows.front().payout->getString(), "100");
  for (int64_t bet : {50, 20, 10, 5, 2}) {
    layer->leftClicked();
    EXPECT_EQ(layer->getBet(), bet);
    EXPECT_TRUE(layer->getBetDownButton()->isEnabled());
  }
  layer->leftClicked();
  EXPECT_EQ(layer->getBet(), 1);
  EXPECT_FALSE(layer->getBetDownButton()->isEnabled());

  // At the top of the signed range the bet stays, and every payout saturates instead of wrapping.
  layer->setBet(5'000'000'000'000'000'000);
  layer->rightClicked();
  EXPECT_EQ(layer->getBet(), 5'000'000'000'000'000'000);
  EXPECT_EQ(rows.back().payout->getString(), "9,223,372,036,854,775,807");
  EXPECT_EQ(rows.front().payout->getString(), "5,000,000,000,000,000,000");
  // The bet box and every row keep their long amounts inside.
  EXPECT_LE(layer->getBetValue()->getBoundingBox().size.width, 80);
  for (const auto& row : rows) {
    // A long amount shrinks rather than runs into the hand's name.
    EXPECT_LE(row.payout->getScale(), 1);
    EXPECT_GE(row.payout->getBoundingBox().getMinX(), row.name->getBoundingBox().getMaxX());
    EXPECT_NEAR(row.payout->getBoundingBox().getMaxX(), row.box->getContentSize().width - row.inset, 1e-3);
  }
}

TEST_F(VideoPokerLayerTest, ABetBeyondTheWalletAsksForChipsAndChangesNothing) {
  struct Case {
    uint64_t coins;
    int64_t bet;
  };
  const Case cases[] = {{5, 10}, {0, 1}, {1'000'000, 5'000'000'000'000'000'000}};
  for (const auto& [coins, bet] : cases) {
    SCOPED_TRACE(coins);
    setCoins(coins);
    buyChips_ = 0;
    StackedLayer* layer = open(kJacks);
    ASSERT_NE(layer, nullptr);
    layer->setBet(bet);
    const std::string before = hand(layer);
    layer->dealClicked();
    EXPECT_EQ(buyChips_, 1);
    EXPECT_EQ(user()->getCoins(), coins);
    EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
    EXPECT_TRUE(layer->getDealButton()->isEnabled());
    EXPECT_EQ(hand(layer), before);
    EXPECT_TRUE(layer->getTitle()->isVisible());
    layer->removeFromParent();
  }
}

TEST_F(VideoPokerLayerTest, ADeckThatCannotDealFiveCardsTakesNoBet) {
  setCoins(100);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  const std::string before = hand(layer);
  layer->failAt = 4;
  layer->dealClicked();
  EXPECT_EQ(user()->getCoins(), 100u);
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  EXPECT_TRUE(layer->getDealButton()->isEnabled());
  EXPECT_EQ(hand(layer), before);
  director_.advance(1);
  EXPECT_EQ(faceUp(layer), 0);

  // A draw that finds the deck empty keeps the dealt card and judges five cards.
  playHand(layer, "Ah,Ad,7c,8d,3s", {0, 1}, "2c,4h,9s");
  EXPECT_EQ(user()->getCoins(), 100u);  // 1 staked, 1 back for the aces
  layer->stackCards("Kc,Ks,2d,4d,9c");
  layer->dealClicked();
  director_.advance(1);
  tapCard(layer, 0);
  tapCard(layer, 1);
  layer->failAt = 2;
  layer->stackCards("Jh,6c");
  layer->drawClicked();
  director_.advance(1);
  EXPECT_EQ(hand(layer), "Kc,Ks,Jh,4d,6c");
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  EXPECT_EQ(layer->getLastWin(), 1);
}

TEST_F(VideoPokerLayerTest, ButtonsOutsideTheirPhaseChangeNothing) {
  setCoins(100);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  layer->drawClicked();  // nothing dealt
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  layer->dealClicked();
  layer->dealClicked();  // a second deal while the first turns
  EXPECT_EQ(user()->getCoins(), 99u);
  director_.advance(1);
  // The bet of a hand in play is fixed: what it pays is what it was dealt for.
  layer->rightClicked();
  layer->leftClicked();
  EXPECT_EQ(layer->getBet(), 1);
  layer->drawClicked();
  layer->drawClicked();
  director_.advance(1);
  EXPECT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
  EXPECT_EQ(layer->getStakedBet(), 1);
}

TEST_F(VideoPokerLayerTest, BalanceFollowsTheWalletWhileShown) {
  setCoins(100);
  StackedLayer* layer = open(kJacks);
  ASSERT_NE(layer, nullptr);
  user()->addCoins(1'500'000);
  EXPECT_EQ(layer->getBalanceValue()->getString(), Utils::currency(1'500'100));
}

TEST_F(VideoPokerLayerTest, PlaysEveryVariantWithTapsAlone) {
  for (int type = 0; type <= 7; ++type) {
    SCOPED_TRACE(type);
    setCoins(50);
    StackedLayer* layer = open(static_cast<VideoPokerGameType>(type));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->isPlayable());
    director_.tap(centreOf(layer->getBetUpButton()));
    ASSERT_EQ(layer->getBet(), 2);
    // Three aces: every paytable pays them.
    layer->stackCards("Ah,Ad,5c,8s,Jd");
    director_.tap(centreOf(layer->getDealButton()));
    ASSERT_EQ(user()->getCoins(), 48u);
    director_.advance(1);
    tapCard(layer, 0);
    tapCard(layer, 1);
    layer->stackCards("Ac,Kd,4h");
    director_.tap(centreOf(layer->getDrawButton()));
    director_.advance(1);
    ASSERT_EQ(layer->getPhase(), VideoPokerLayer::Phase::Idle);
    EXPECT_TRUE(layer->getCardNode(0)->getCard()->isAce());
    EXPECT_TRUE(layer->getCardNode(1)->getCard()->isAce());
    EXPECT_GT(layer->getLastWin(), 0);
    EXPECT_EQ(user()->getCoins(), static_cast<uint64_t>(48 + layer->getLastWin()));
    layer->removeFromParent();
  }
}

TEST_F(VideoPokerLayerTest, AVariantTheFileDoesNotDescribeGoesBackToTheLobby) {
  StackedLayer* layer = open(static_cast<VideoPokerGameType>(42));
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->isPlayable());
  EXPECT_EQ(layer->getChildrenCount(), 0u);
  director_.step();
  EXPECT_NE(director_.director()->getRunningScene(), scene_);
  EXPECT_NE(find<MainMenuLayer>(), nullptr);
}

TEST_F(VideoPokerLayerTest, HelpOpensTheModalTutorialAndTheMenuAsksBeforeLeaving) {
  StackedLayer* layer = open(kDeuces);
  ASSERT_NE(layer, nullptr);
  layer->showHelp();
  VideoPokerTutorial* help = find<VideoPokerTutorial>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->getParent(), scene_);
  EXPECT_TRUE(help->isModal());
  EXPECT_NE(help->getCloseButton(), nullptr);
  EXPECT_EQ(help->getOpacity(), 200);
  EXPECT_GT(help->getLocalZOrder(), layer->getLocalZOrder());
  director_.tap(centreOf(help->getCloseButton()));
  EXPECT_EQ(help->getParent(), nullptr);

  // The side menu's BACK TO LOBBY asks before leaving: "Stay Here" keeps the game, "Yes" goes to
  // the lobby.
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave);
    audio_.clearCalls();
    director_.tap(centreOf(layer->getMenuButton()));
    EXPECT_EQ(playedCount("sound/click_soft.mp3"), 1);
    // The one on view: a menu that "Stay Here" left hidden stays on the screen, inert.
    MenuLayerSide* side = nullptr;
    for (engine::Node* child : layer->getChildren()) {
      if (auto* menu = dynamic_cast<MenuLayerSide*>(child); menu && menu->isVisible()) side = menu;
    }
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_CUSTOM, MENU_SIDE_MUSIC, MENU_SIDE_VOLUME,
                                                                   MENU_SIDE_GET_CHIPS, MENU_SIDE_POPUP}));
    director_.tap(centreOf(side->getList()->getItem(4)));
    director_.step();
    PopupLayer* question = find<PopupLayer>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessage()->getString(), "Are you sure you want to leave the game ?");
    director_.tap(centreOf(leave ? question->getConfirmButton() : question->getDeclineButton()));
    director_.step();
    EXPECT_EQ(find<PopupLayer>(), nullptr);
    EXPECT_EQ(find<VideoPokerLayer>() != nullptr, !leave);
    EXPECT_EQ(find<MainMenuLayer>() != nullptr, leave);
  }
}

}  // namespace
}  // namespace videopoker_test

namespace videopoker_test {
namespace {

class PaytableLayoutTest : public ScreenFixture {};

// Rows 0 .. n-2 in two columns of (n - 1) / 2, the first half on the right, each 45 high on a 50
// pitch from 10 above the card panel; an odd one out spans the width above them; the top result
// has a row of its own 10 higher, tall (88) unless the table has more than twelve results.
TEST_F(PaytableLayoutTest, EveryVariantLaysOutItsPaytableInTwoColumns) {
  struct Expected {
    int results, perColumn, fullWidthRow;
    float topHeight;
  };
  const Expected expected[] = {{9, 4, -1, 88},  {10, 4, 8, 88},  {11, 5, -1, 88}, {11, 5, -1, 88},
                               {13, 6, -1, 46}, {13, 6, -1, 46}, {9, 4, -1, 88},  {11, 5, -1, 88}};
  for (int type = 0; type < 8; ++type) {
    SCOPED_TRACE(type);
    const Expected& want = expected[type];
    StackedLayer* layer = open(static_cast<VideoPokerGameType>(type));
    ASSERT_NE(layer, nullptr);
    const auto& rows = layer->getPaytableRows();
    ASSERT_EQ(static_cast<int>(rows.size()), want.results);
    const Rect panel = layer->getCardPanel()->getBoundingBox();
    EXPECT_EQ(panel.size, engine::Size(844, 250));
    EXPECT_FLOAT_EQ(panel.getMinY(), 140);
    EXPECT_FLOAT_EQ(panel.getMidX(), 512);

    for (int i = 0; i < want.results; ++i) {
      SCOPED_TRACE(i);
      const Rect box = rows[static_cast<size_t>(i)].box->getBoundingBox();
      const auto& result = layer->getRules()->getResults()[static_cast<size_t>(i)];
      EXPECT_EQ(rows[static_cast<size_t>(i)].name->getString(),
                VideoPokerHand::stringFromType(static_cast<VideoPokerHandType>(result)));
      EXPECT_EQ(rows[static_cast<size_t>(i)].payout->getString(),
                Utils::fullCurrency(static_cast<double>(layer->getRules()->getPayouts()[static_cast<size_t>(i)])));
      EXPECT_FALSE(rows[static_cast<size_t>(i)].highlight->isVisible());
      EXPECT_EQ(rows[static_cast<size_t>(i)].highlight->getContentSize(), box.size);
      if (i == want.results - 1) {
        const int levels = want.perColumn + (want.fullWidthRow >= 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(box.size.width, 844);
        EXPECT_FLOAT_EQ(box.size.height, want.topHeight);
        EXPECT_FLOAT_EQ(box.getMinY(), panel.getMaxY() + static_cast<float>(levels) * 50 + 20);
        EXPECT_LE(box.getMaxY(), 768);
      } else if (i == want.fullWidthRow) {
        EXPECT_EQ(box.size, engine::Size(844, 45));
        EXPECT_FLOAT_EQ(box.getMidX(), panel.getMidX());
        EXPECT_FLOAT_EQ(box.getMinY(), panel.getMaxY() + static_cast<float>(want.perColumn) * 50 + 10);
      } else {
        EXPECT_EQ(box.size, engine::Size(412, 45));
        if (i < want.perColumn) {
          EXPECT_FLOAT_EQ(box.getMaxX(), panel.getMaxX());
        } else {
          EXPECT_FLOAT_EQ(box.getMinX(), panel.getMinX());
        }
        EXPECT_FLOAT_EQ(box.getMinY(), panel.getMaxY() + static_cast<float>(i % want.perColumn) * 50 + 10);
      }
      // No two rows overlap.
      for (int j = 0; j < i; ++j) {
        EXPECT_FALSE(box.intersectsRect(rows[static_cast<size_t>(j)].box->getBoundingBox())) << "with " << j;
      }
    }
    layer->removeFromParent();
  }
}

}  // namespace
}  // namespace videopoker_test

namespace videopoker_test {
namespace {

// A window narrower than 4:3 (5:4 here) leaves less margin beside the paytable than the menu button
// needs: the button shrinks into it, still on screen and clear of every row.
class NarrowWindowTest : public ScreenFixture {
 protected:
  NarrowWindowTest() : ScreenFixture(engine::Size(1280, 1024)) {}
};

TEST_F(NarrowWindowTest, TheMenuButtonClearsThePaytable) {
  for (VideoPokerGameType type :
       {com::quorvinlabs::VIDEOPOKER_JACKS_OR_BETTER, com::quorvinlabs::VIDEOPOKER_DOUBLE_DOUBLE_BONUS}) {
    SCOPED_TRACE(type);
    StackedLayer* layer = open(type);
    ASSERT_NE(layer, nullptr);
    const Rect menu = layer->getMenuButton()->getBoundingBox();
    EXPECT_GE(menu.getMinX(), 0);
    EXPECT_GT(menu.size.width, 20);
    for (const auto& row : layer->getPaytableRows()) {
      EXPECT_FALSE(menu.intersectsRect(row.box->getBoundingBox())) << row.name->getString();
    }
    layer->removeFromParent();
  }
}

TEST_F(PaytableLayoutTest, AtFourToThreeTheMenuButtonKeepsItsSize) {
  StackedLayer* layer = open(com::quorvinlabs::VIDEOPOKER_JACKS_OR_BETTER);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getMenuButton()->getScale(), 1);
}

}  // namespace
}  // namespace videopoker_test
