/*
 * Checks an overlay that dims the window, may carry a close button and may act as a barrier to
 * touches. The fixture puts a counting listener on the scene first, and show then adds the overlay
 * over it, so the count tells which touches got through. The three arguments of show give the
 * opacity, whether there is a close button and whether the overlay is modal. Tests tap at window
 * points and then look at the count, the scene's children and the sounds played.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/base/Create.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/MenuItemSprite.h"
#include "ui/TutorialBase.h"

using engine::Rect;
using engine::Vec2;

namespace ui_test {
namespace {

// The smallest overlay: the base and nothing else.
class Overlay : public TutorialBase {
 public:
  static Overlay* create(int opacity, bool closeButton, bool modal) {
    return engine::create<Overlay>(opacity, closeButton, modal);
  }
  using TutorialBase::init;
  // Declaring init here would hide the base's overloads of that name, which is why the using
  // declaration stands beside it.
  bool init(int opacity, bool closeButton, bool modal) { return TutorialBase::init(opacity, closeButton, modal); }
};

class TutorialBaseTest : public UiFixture {
 protected:
  TutorialBaseTest() {
    // Whatever lies beneath the overlay: a listener that counts every touch it hears.
    engine::Node* beneath = engine::Node::create();
    scene_->addChild(beneath);
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch. The count goes up once when a touch begins, so a drag that
    // got through would add one, not one per move.
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touchesBeneath_;
      return true;
    };
    scene_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, beneath);
  }

  // Can return null after recording a failure, because the fatal assertions cannot be used in a
  // function that returns a value. Callers therefore assert on the result before using it.
  Overlay* show(int opacity, bool closeButton, bool modal) {
    Overlay* overlay = Overlay::create(opacity, closeButton, modal);
    EXPECT_NE(overlay, nullptr);
    if (overlay) scene_->addChild(overlay);
    return overlay;
  }
  static Vec2 centreOf(const engine::Node* node) {
    const Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }

  // Runs on through a whole test without being cleared, so later expectations are running totals.
  int touchesBeneath_ = 0;
};

TEST_F(TutorialBaseTest, DimsTheWindowAndPutsTheCloseButtonInTheCorner) {
  Overlay* overlay = show(200, true, false);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->getColor(), engine::Color3B::BLACK);
  EXPECT_EQ(overlay->getOpacity(), 200);
  EXPECT_EQ(overlay->getContentSize(), director_.director()->getWinSize());
  engine::MenuItemSprite* close = overlay->getCloseButton();
  ASSERT_NE(close, nullptr);
  const engine::Size window = director_.director()->getWinSize();
  const Rect box = close->getBoundingBox();
  EXPECT_FLOAT_EQ(box.getMaxX(), window.width - 10);
  EXPECT_FLOAT_EQ(box.getMaxY(), window.height - 10);
  EXPECT_GT(box.size.width, 0);
  // With the button's parent at the origin, the box measured above can be compared with the
  // window's edges directly.
  EXPECT_EQ(close->getParent()->getPosition(), Vec2::ZERO);
}

TEST_F(TutorialBaseTest, CloseButtonClicksAndRemovesTheOverlayWithItsTimers) {
  for (bool modal : {false, true}) {
    SCOPED_TRACE(modal);
    Overlay* overlay = show(150, true, modal);
    ASSERT_NE(overlay, nullptr);
    int ticks = 0;
    overlay->schedule([&ticks](float) { ++ticks; }, 0.1f, "tick");
    // Forgets the sounds of the previous round, so the click found below belongs to this tap.
    audio_.clearCalls();
    director_.tap(centreOf(overlay->getCloseButton()));
    EXPECT_TRUE(played("sound/click_soft.mp3"));
    // The tap has removed the overlay, so the pointer must not be used from here on.
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // only what lies beneath
    // One second would give a 0.1 second timer about ten ticks, so zero shows that the timer went
    // with its overlay.
    director_.advance(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(touchesBeneath_, 0);  // the close button's tap was the menu's alone
  }
}

TEST_F(TutorialBaseTest, WithoutACloseButtonOnlyTheOwnerRemovesIt) {
  Overlay* overlay = show(200, false, true);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->getCloseButton(), nullptr);
  EXPECT_EQ(overlay->getChildrenCount(), 0u);
  const engine::Size window = director_.director()->getWinSize();
  // Aims at the corner where the other tests have their close button, 30 units in from both edges.
  director_.tap(Vec2(window.width - 30, window.height - 30));
  EXPECT_EQ(overlay->getParent(), scene_);
}

TEST_F(TutorialBaseTest, ModalBarrierSwallowsTouchesOnlyWhileVisibleAndOnScreen) {
  Overlay* overlay = show(200, false, true);
  ASSERT_NE(overlay, nullptr);
  director_.tap(Vec2(500, 400));
  director_.drag(Vec2(100, 100), Vec2(300, 300));
  EXPECT_EQ(touchesBeneath_, 0);

  overlay->setVisible(false);
  // A hidden modal overlay stops being a barrier, so this tap is the first to be counted.
  director_.tap(Vec2(500, 400));
  EXPECT_EQ(touchesBeneath_, 1);

  overlay->setVisible(true);
  director_.tap(Vec2(500, 400));
  EXPECT_EQ(touchesBeneath_, 1);

  // Off screen it keeps no listener behind; back on screen the barrier returns.
  engine::RefPtr<Overlay> keep(overlay);
  // Removal drops the parent's reference. `keep` holds another, so the overlay survives and can be
  // added again below.
  overlay->removeFromParent();
  director_.tap(Vec2(500, 400));
  EXPECT_EQ(touchesBeneath_, 2);
  scene_->addChild(overlay);
  director_.tap(Vec2(500, 400));
  EXPECT_EQ(touchesBeneath_, 2);
}

TEST_F(TutorialBaseTest, NonModalOverlayLetsTouchesThrough) {
  ASSERT_NE(show(200, true, false), nullptr);
  // The point is far from the close button in the corner, so the tap tests the overlay's surface.
  director_.tap(Vec2(500, 400));
  EXPECT_EQ(touchesBeneath_, 1);
}

}  // namespace
}  // namespace ui_test
