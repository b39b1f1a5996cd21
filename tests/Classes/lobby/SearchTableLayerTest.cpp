/*
 * Checks the dialog that picks a table stake: a slider over a list of options, the buttons that
 * depend on the wallet, and the launch that carries the chosen stake. The helper fills a dialog
 * with a key, options and a multiplier, selects the first option and places it over the running
 * scene. From there a touch or selectOption changes the selection, and the amount, fill, knob,
 * warning and buttons follow it. Affordability compares the wallet with the option times the
 * multiplier, while the launched game receives the bare option.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "lobby/LoadingLayer.h"
#include "lobby/SearchTableLayer.h"

namespace lobby_test {
namespace {

class SearchTableLayerTest : public LobbyFixture {
 protected:
  // Options are added before selectOption(0), since a selection needs an entry to point at, and
  // the multiplier is set before it so that the first affordability check uses the right price.
  SearchTableLayer* open(std::initializer_list<long> options, int multiplier = 1, const std::string& key = "boot") {
    LobbyPacket2::CardAction action;
    action.set_type(LobbyPacket2::FILTER_GAME);
    action.set_game(LobbyPacket2::TEENPATTI);
    SearchTableLayer* search = SearchTableLayer::create(action);
    search->setBootKey(key);
    for (long v : options) search->addOption(v);
    search->setMultiplier(multiplier);
    search->selectOption(0);
    director_.director()->getRunningScene()->addChild(search, 100);
    return search;
  }
  // A point at this fraction of the slider's fill, in the window.
  static engine::Vec2 onFill(const SearchTableLayer* search, float fraction) {
    // Taken from the live fill on each call, so touch points keep matching the slider if its size
    // or position changes.
    const engine::Rect fill = search->getFill()->getBoundingBox();
    return {fill.getMinX() + fraction * fill.size.width, fill.getMidY()};
  }
};

// Take Seat and Buy Chips are never shown together in these states: which one appears depends on
// whether the wallet covers the selected stake, and the warning goes with Buy Chips.
TEST_F(SearchTableLayerTest, TheWalletDecidesBetweenTakeSeatAndBuyChips) {
  setCoins(500);
  SearchTableLayer* search = open({100, 500, 1000, 5000});
  EXPECT_EQ(search->getSelected(), 0);
  EXPECT_EQ(search->getAmount()->getString(), "100");
  EXPECT_TRUE(search->getTakeSeat()->isVisible());
  EXPECT_FALSE(search->getBuyChips()->isVisible());
  EXPECT_FALSE(search->getWarning()->isVisible());
  EXPECT_EQ(search->getAmount()->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_FLOAT_EQ(search->getFill()->getPercentage(), 0);

  search->selectOption(2);
  EXPECT_FALSE(search->getTakeSeat()->isVisible());
  EXPECT_TRUE(search->getBuyChips()->isVisible());
  EXPECT_TRUE(search->getWarning()->isVisible());
  EXPECT_EQ(search->getWarning()->getString(), "You need minimum 1K coins\nto play on this table");
  const engine::Rect warning = search->getWarning()->getBoundingBox();
  EXPECT_EQ(search->getWarning()->getStringNumLines(), 2u);
  EXPECT_LE(warning.getMaxX(), search->getBuyChips()->getBoundingBox().getMinX()) << "beside BUY CHIPS";
  EXPECT_GE(warning.getMinY(), search->getPanel()->getBoundingBox().getMinY()) << "inside the panel";
  EXPECT_EQ(search->getAmount()->getColor(), engine::Color3B(155, 155, 155));
  // Four options make three steps, so index 2 sits at 2 / 3 of the slider, or 66.67 percent. The
  // knob and arrow are checked against the same fraction of the fill's width.
  EXPECT_NEAR(search->getFill()->getPercentage(), 200.0 / 3, 1e-4);
  const engine::Rect fill = search->getFill()->getBoundingBox();
  EXPECT_NEAR(search->getKnob()->getBoundingBox().getMidX(), fill.getMinX() + 2 * fill.size.width / 3, 0.01);
  EXPECT_NEAR(search->getArrow()->getBoundingBox().getMidX(), search->getKnob()->getBoundingBox().getMidX(), 0.01);

  setCoins(1000);
  // Selected again after the wallet changed, so that the buttons are judged against the new
  // balance.
  search->selectOption(2);
  EXPECT_TRUE(search->getTakeSeat()->isVisible()) << "exactly enough is enough";
  search->selectOption(9);
  EXPECT_EQ(search->getSelected(), 3) << "clamped";

  // The multiplier changes the price but not the option list, and selecting afterwards brings the
  // warning up to date. The wallet holds 1000, so 5000 is out of reach although the option itself
  // is only 500.
  search->setMultiplier(10);
  search->selectOption(1);  // 500 x 10 chips needed
  EXPECT_EQ(search->getWarning()->getString(), "You need minimum 5K coins\nto play on this table");

  search->getBuyChips()->activate();
  EXPECT_EQ(raised("qv_buy_chips"), 1);
  EXPECT_TRUE(played("sound/click_soft.mp3"));
}

TEST_F(SearchTableLayerTest, TheSliderFollowsTheFingerAndSwallowsEveryTouch) {
  setCoins(1e6);
  SearchTableLayer* search = open({100, 500, 1000, 5000});
  // Counts touches that get past the dialog. The listener claims whatever it is offered, so a
  // single leak would make the count nonzero.
  int beneath = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++beneath, true; };
  director_.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

  director_.tap(onFill(search, 0.6f));
  EXPECT_EQ(search->getSelected(), 2) << "1.8 rounds to 2";
  // A drag selects by where the finger ends: 0.95 * 3 = 2.85 rounds to 3, whatever the starting
  // point.
  director_.drag(onFill(search, 0.1f), onFill(search, 0.95f));
  EXPECT_EQ(search->getSelected(), 3);
  director_.tap(engine::Vec2(20, 20));  // outside the slider: nothing moves
  EXPECT_EQ(search->getSelected(), 3);
  EXPECT_EQ(beneath, 0) << "no touch reaches the screen below";

  // One option leaves zero steps between first and last, so a touch anywhere on the slider must
  // keep index 0.
  SearchTableLayer* single = open({2500});
  EXPECT_EQ(single->getAmount()->getString(), "2.5K");
  director_.tap(onFill(single, 0.9f));
  EXPECT_EQ(single->getSelected(), 0);
}

TEST_F(SearchTableLayerTest, TheBootKeyNamesTheOptionAndTakeSeatLaunchesWithIt) {
  const std::pair<const char*, const char*> names[] = {
      {"boot", "BOOT\nAMOUNT"}, {"pv", "POINT\nVALUE"}, {"buyin", "BUY\nIN"}, {"min_bet", "MIN\nBET"}};
  for (const auto& [key, name] : names) {
    SearchTableLayer* search = open({1}, 1, key);
    EXPECT_EQ(search->getOptionName()->getString(), name) << key;
    // Removed before the next round so that the dialogs do not pile up in the scene.
    search->removeFromParent();
  }
  // An unknown key gets the boot caption, but the key itself is kept unchanged.
  SearchTableLayer* other = open({1}, 1, "speed");
  EXPECT_EQ(other->getOptionName()->getString(), "BOOT\nAMOUNT");
  EXPECT_EQ(other->getBootKey(), "speed");
  other->removeFromParent();

  setCoins(1e6);
  SearchTableLayer* search = open({100, 500}, 10, "boot");
  EXPECT_EQ(search->getTitle()->getString(), "FIND A TABLE");
  EXPECT_EQ(search->getPanel()->getContentSize(), engine::Size(600, 350));
  search->selectOption(1);
  search->getTakeSeat()->activate();
  nextFrame();
  LoadingLayer* loading = find<LoadingLayer>();
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->getAction().type(), LobbyPacket2::GAME);
  ASSERT_EQ(loading->getAction().arg_size(), 1);
  EXPECT_EQ(loading->getAction().arg(0).key(), "boot");
  // The argument is the option as plain digits, without the multiplier: 500, not 500 * 10 = 5000,
  // and not the shortened form shown in the dialog.
  EXPECT_EQ(loading->getAction().arg(0).value(), "500");
}

TEST_F(SearchTableLayerTest, TheCloseButtonRemovesTheDialog) {
  SearchTableLayer* search = open({100});
  // Closing drops the scene's reference to the dialog. This one keeps it alive so that getParent
  // can still be called afterwards.
  engine::RefPtr<SearchTableLayer> kept(search);
  const engine::Rect close = search->getClose()->getBoundingBox();
  EXPECT_NEAR(close.getMaxX(), 1024 - 20, 0.01);
  EXPECT_NEAR(close.getMaxY(), 768 - 20, 0.01);
  director_.tap(engine::Vec2(close.getMidX(), close.getMidY()));
  EXPECT_FALSE(search->getParent());
  EXPECT_TRUE(played("sound/click_soft.mp3"));
}

}  // namespace
}  // namespace lobby_test
