/*
 * Checks the popup's layout, its two buttons and its hold on touches while it is up. The layout
 * tests read a popup straight from create(), without showing it. The touch tests go through
 * open(), which shows the popup and runs the frame in which it joins the scene, and then tap at
 * world positions found by centreOf(). Closing is seen by the popup leaving the scene's children.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "ui/PopupLayer.h"

using engine::Rect;
using engine::Vec2;

namespace ui_test {
namespace {

class PopupLayerTest : public UiFixture {
 protected:
  // A popup shown and on screen.
  PopupLayer* open(const std::string& message) {
    PopupLayer* popup = PopupLayer::create(message, "YES", "NO");
    EXPECT_NE(popup, nullptr);
    popup->show();
    EXPECT_EQ(popup->getParent(), nullptr);  // not before the next frame
    // show() takes effect in the next frame; without this step the popup would not yet be in the
    // scene when a test taps it.
    director_.step();
    EXPECT_EQ(popup->getParent(), scene_);
    return popup;
  }
  static Vec2 centreOf(const engine::Node* node) {
    const Rect box = node->getBoundingBox();
    // A bounding box is given in the parent's coordinates, so the parent has to convert it, not
    // the node itself.
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
};

TEST_F(PopupLayerTest, ShortMessageKeepsItsSizeAndThePanelFitsIt) {
  PopupLayer* popup = PopupLayer::create("Leave the table?", "YES", "NO");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getOpacity(), 200);
  const float height = popup->getMessage()->getContentSize().height;
  EXPECT_FLOAT_EQ(popup->getMessage()->getScale(), 1);
  EXPECT_EQ(popup->getPanel()->getContentSize(), engine::Size(880, height + 220));
  // The inset's bottom stays 140 above the panel's whatever the text: height + 190 - (height +
  // 50). Buttons reaching from 40 to 120 thus keep 20 clear of it.
  EXPECT_EQ(popup->getInset()->getContentSize(), engine::Size(786, height + 50));
  // The inset hangs 30 below the panel's top; the panel sits in the middle of the window.
  EXPECT_FLOAT_EQ(popup->getInset()->getBoundingBox().getMaxY(), height + 220 - 30);
  const Vec2 middle(popup->getContentSize().width / 2, popup->getContentSize().height / 2);
  // Vertically the panel need only cover the window's middle; horizontally the centres must match.
  EXPECT_TRUE(popup->getPanel()->getBoundingBox().containsPoint(middle));
  EXPECT_FLOAT_EQ(popup->getPanel()->getBoundingBox().getMidX(), middle.x);
  // The buttons stand side by side 34 apart, 40 above the panel's bottom.
  const Rect confirm = popup->getConfirmButton()->getBoundingBox();
  const Rect decline = popup->getDeclineButton()->getBoundingBox();
  EXPECT_FLOAT_EQ(confirm.getMinX() - decline.getMaxX(), 34);
  EXPECT_FLOAT_EQ(confirm.getMinY(), popup->getPanel()->getBoundingBox().getMinY() + 40);
  EXPECT_EQ(confirm.size, engine::Size(308, 80));
}

TEST_F(PopupLayerTest, LongMessageIsScaledDownAndThePanelGrowsToIt) {
  std::string message;
  // 60 sentences of 31 characters make 1860, far too much for the box at full size.
  for (int i = 0; i < 60; ++i) message += "Not enough coins for this bet. ";
  PopupLayer* popup = PopupLayer::create(message, "BUY", "LATER");
  ASSERT_NE(popup, nullptr);
  engine::Label* label = popup->getMessage();
  EXPECT_LT(label->getScale(), 1);
  // The bounding box includes the scale, which the content size would leave out.
  const Rect box = label->getBoundingBox();
  EXPECT_LE(box.size.width, 720 + 1e-3);
  // Height is the limit that binds here: the text shrinks to 400 high, which makes the panel about
  // 620.
  EXPECT_NEAR(box.size.height, 400, 1e-2);
  EXPECT_NEAR(popup->getPanel()->getContentSize().height, box.size.height + 220, 1e-3);
}

TEST_F(PopupLayerTest, EitherButtonClicksRunsItsCallbackAndCloses) {
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    PopupLayer* popup = open("Drop this hand?");
    int ok = 0, cancel = 0;
    popup->okCallback = [&ok] { ++ok; };
    popup->cancelCallback = [&cancel] { ++cancel; };
    // Forgets earlier sounds, so that the click heard in the first pass can't satisfy the second.
    audio_.clearCalls();
    director_.tap(centreOf(confirm ? popup->getConfirmButton() : popup->getDeclineButton()));
    EXPECT_EQ(ok, confirm ? 1 : 0);
    EXPECT_EQ(cancel, confirm ? 0 : 1);
    EXPECT_TRUE(played("sound/click_soft.mp3"));
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
  }
}

TEST_F(PopupLayerTest, UnsetCallbacksOnlyClose) {
  // Neither callback is set, so the button has to close the popup with nothing to call.
  PopupLayer* popup = open("Quit?");
  director_.tap(centreOf(popup->getDeclineButton()));
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(PopupLayerTest, TouchesNeverReachWhatLiesBeneath) {
  int beneath = 0;
  engine::MenuItemSprite* button = engine::MenuItemSprite::create(
      engine::LayerColor::create(engine::Color4B::WHITE, 100, 100), nullptr, [&beneath](engine::Ref*) { ++beneath; });
  button->setPosition(60, 60);
  scene_->addChild(engine::Menu::create({button}));
  engine::Node* panel = engine::Node::create();
  scene_->addChild(panel);
  int touched = 0;
  engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&touched](engine::Touch*, engine::Event*) {
    ++touched;
    // Declining the touch leaves it to the menu behind, so one tap can count in both places.
    return false;
  };
  scene_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, panel);

  PopupLayer* popup = open("Really?");
  director_.tap(Vec2(60, 60));
  director_.tap(centreOf(popup->getPanel()));
  EXPECT_EQ(beneath, 0);
  EXPECT_EQ(touched, 0);

  // Closing the popup and repeating the first tap proves that the zeros came from the popup and
  // not from a missed position. A count of exactly 1 also shows that the closing tap itself did
  // not get through.
  director_.tap(centreOf(popup->getConfirmButton()));
  director_.tap(Vec2(60, 60));
  EXPECT_EQ(beneath, 1);
  EXPECT_EQ(touched, 1);
}

TEST_F(PopupLayerTest, ShowWithoutARunningSceneDoesNothing) {
  // Leaves show() without a scene to join.
  engine::Director::getInstance()->reset();
  PopupLayer* popup = PopupLayer::create("Hello", "OK", "CANCEL");
  ASSERT_NE(popup, nullptr);
  popup->show();
  EXPECT_EQ(popup->getParent(), nullptr);
}

}  // namespace
}  // namespace ui_test
