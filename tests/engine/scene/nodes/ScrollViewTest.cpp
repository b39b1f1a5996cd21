/*
 * Drives a scroll view with simulated touches and stepped frames, and checks its content offset,
 * what its delegate hears and how it clips. A touch goes through the director to the view, which
 * moves its container and reports to the recorder. After the finger lifts, only further frames
 * move the container, through inertia or the slide back from an end. Offsets are the container's
 * position inside the view, so scrolling toward the far end makes them more negative.
 */
#include "engine/scene/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollViewDelegate.h"

namespace engine {
namespace {

using testing::NodeTest;
using Kind = testing::RecordingRenderer::Kind;

// Logs what the view reports. offsets and dragging grow together, so equal indices describe the
// same scroll report; touches is a separate sequence.
class Recorder : public ScrollViewDelegate {
 public:
  void scrollViewDidScroll(ScrollView* view) override {
    offsets.push_back(view->getContentOffset());
    dragging.push_back(view->isDragging());
  }
  void scrollViewTouchBegan(ScrollView*, Touch*) override { touches.push_back("began"); }
  void scrollViewTouchEnded(ScrollView* view, Touch*) override {
    // The view is asked during the callback, so the text shows its state at that moment.
    touches.push_back(view->isTouchMoved() ? "ended after a move" : "ended");
  }
  void scrollViewTouchCancelled(ScrollView*, Touch*) override { touches.push_back("cancelled"); }
  std::vector<Vec2> offsets;
  std::vector<bool> dragging;
  std::vector<std::string> touches;
};

// A 400 × 200 view at (100, 100) onto a 1200 × 200 container, scrolling horizontally.
class ScrollViewTest : public NodeTest {
 protected:
  ScrollViewTest() {
    scene_ = director_.runEmptyScene();
    view_ = ScrollView::create(Size(400, 200));
    view_->setPosition(100, 100);
    view_->setDirection(ScrollView::Direction::Horizontal);
    view_->setContainerSize(Size(1200, 200));
    // Set after the view is configured, so reports caused by that setup cannot reach the recorder.
    view_->setDelegate(&recorder_);
    scene_->addChild(view_);
  }

  Scene* scene_ = nullptr;
  ScrollView* view_ = nullptr;
  Recorder recorder_;
};

TEST_F(ScrollViewTest, MinimumOffsetIsViewMinusContainerAndMayBePositive) {
  struct Case {
    Size container;
    float scale;
    Vec2 minimum;
  };
  // On each axis the minimum is the view's size less the scaled container's: 400 - 1200 = -800,
  // 400 - 300 = 100, and 400 - 300 × 2 = -200.
  const Case cases[] = {
      {{1200, 200}, 1, {-800, 0}},
      {{300, 100}, 1, {100, 100}},  // smaller than the view: positive, not clamped
      {{300, 100}, 2, {-200, 0}},
  };
  for (const Case& c : cases) {
    view_->setContainerSize(c.container);
    view_->getContainer()->setScale(c.scale);
    EXPECT_EQ(view_->minContainerOffset(), c.minimum);
    EXPECT_EQ(view_->maxContainerOffset(), Vec2::ZERO);
  }
  view_->setContentOffset(Vec2(-50, 0));
  EXPECT_EQ(view_->getContentOffset(), Vec2(-50, 0));
  EXPECT_EQ(view_->getContainer()->getPosition(), Vec2(-50, 0));
  // An offset set from code is reported to the delegate just as a drag is.
  EXPECT_EQ(recorder_.offsets.back(), Vec2(-50, 0));
}

TEST_F(ScrollViewTest, ASwallowingViewTellsItsDelegateOfTheTouchesItHidesFromItsParents) {
  view_->setSwallowTouches(true);
  int parentHeard = 0;
  auto* parentListener = EventListenerTouchOneByOne::create();
  // The comma expression counts the touch and then returns true to claim it.
  parentListener->onTouchBegan = [&](Touch*, Event*) { return ++parentHeard, true; };
  // Bound to the scene, the view's parent, so the view is offered a touch first and can keep it
  // from this listener.
  director_.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(parentListener, scene_);

  director_.tap(Vec2(200, 150));
  director_.drag(Vec2(400, 150), Vec2(300, 150));
  director_.tap(Vec2(50, 50));  // outside the view: not claimed, so the parent hears it
  // Two touches inside the view give two pairs; the tap outside leaves no entry here.
  EXPECT_EQ(recorder_.touches, (std::vector<std::string>{"began", "ended", "began", "ended after a move"}));
  EXPECT_EQ(parentHeard, 1);
  director_.touchDown(Vec2(200, 150));
  director_.touchCancel(Vec2(200, 150));
  EXPECT_EQ(recorder_.touches.back(), "cancelled");
}

TEST_F(ScrollViewTest, DragMovesTheContainerThenInertiaSlowsFrameByFrame) {
  director_.touchDown(Vec2(400, 200));
  EXPECT_TRUE(view_->isDragging());
  // The finger goes to 375, 350, 325 and 300, so each move shifts the container by -25.
  for (int i = 1; i <= 4; ++i) director_.touchMove(Vec2(400 - 25.0f * i, 210));  // vertical motion is ignored
  EXPECT_EQ(view_->getContentOffset(), Vec2(-100, 0));
  // One report for each move; touching down does not scroll by itself.
  ASSERT_EQ(recorder_.dragging.size(), 4u);
  for (bool dragging : recorder_.dragging) EXPECT_TRUE(dragging);
  director_.touchUp(Vec2(300, 210));
  EXPECT_FALSE(view_->isDragging());
  EXPECT_TRUE(view_->isScrolling());

  // The last move (25 units) goes on at 60 frames a second, keeping 95 % of its speed each frame.
  const float expected[] = {-125, -148.75f, -171.3125f};
  // The first frame repeats the full 25 units, the next moves 23.75 and the third 22.5625.
  for (float x : expected) {
    director_.step();
    EXPECT_NEAR(view_->getContentOffset().x, x, 1e-3f);
    EXPECT_FALSE(recorder_.dragging.back());
  }
  // 2 s is 120 frames, well beyond the 63 needed. The total of 500 is 25 / (1 - 0.95), and the
  // stop near -580 is short of the end at -800, so the end plays no part here.
  director_.advance(2);
  EXPECT_FALSE(view_->isScrolling());
  // It stops below 60 units a second, after 63 frames: 500 × (1 − 0.95^63) units in all.
  EXPECT_NEAR(view_->getContentOffset().x, -100 - 500 * (1 - std::pow(0.95f, 63)), 0.05f);
}

TEST_F(ScrollViewTest, PastTheEndsItSlidesBackAndInertiaStopsAtThem) {
  director_.drag(Vec2(200, 200), Vec2(300, 200));
  EXPECT_EQ(view_->getContentOffset(), Vec2(100, 0));  // pulled past the start
  director_.advance(ScrollView::kBounceDuration / 2);
  EXPECT_NEAR(view_->getContentOffset().x, 50, 5);
  // Another full duration passes the end of the slide, so the offset can be compared exactly.
  director_.advance(ScrollView::kBounceDuration);
  EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));

  // A fling toward the far end stops there.
  view_->setContentOffset(Vec2(-750, 0));
  // The drag alone asks for -850, beyond the minimum of -800.
  director_.drag(Vec2(400, 200), Vec2(300, 200));
  director_.advance(2);
  EXPECT_EQ(view_->getContentOffset(), Vec2(-800, 0));

  // A finger that rests before lifting does not fling.
  view_->setContentOffset(Vec2(-400, 0));
  director_.touchDown(Vec2(400, 200));
  director_.touchMove(Vec2(350, 200));
  // The time passes while the finger is still down, so the last move is old by the time it lifts
  // and the offset stays at -450.
  director_.advance(0.5f);
  director_.touchUp(Vec2(350, 200));
  director_.advance(1);
  EXPECT_EQ(view_->getContentOffset(), Vec2(-450, 0));
}

TEST_F(ScrollViewTest, TouchesOutsideInvisibleOrShortDoNotScroll) {
  director_.drag(Vec2(50, 50), Vec2(10, 50));  // outside the view
  director_.tap(Vec2(300, 200));
  director_.drag(Vec2(300, 200), Vec2(295, 200));  // below the drag threshold
  EXPECT_TRUE(recorder_.offsets.empty());
  // Hides the parent and not the view, so this checks that an invisible ancestor also blocks
  // touches.
  scene_->setVisible(false);
  director_.drag(Vec2(400, 200), Vec2(300, 200));
  EXPECT_TRUE(recorder_.offsets.empty());
  EXPECT_FALSE(view_->isDragging());
}

TEST_F(ScrollViewTest, VerticalListsMoveOnlyUpAndDownAndClipToTheView) {
  view_->setDirection(ScrollView::Direction::Vertical);
  view_->setContainerSize(Size(400, 1000));
  // 200 - 1000 = -800.
  view_->setContentOffset(view_->minContainerOffset());  // the container's top at the view's top
  EXPECT_EQ(view_->getContentOffset(), Vec2(0, -800));
  director_.touchDown(Vec2(300, 150));
  // Both moves go 40 right and 40 up. Only the vertical part counts, giving -800 + 80 = -720 with
  // x still 0.
  director_.touchMove(Vec2(340, 190));
  director_.touchMove(Vec2(380, 230));
  director_.touchCancel(Vec2(380, 230));
  EXPECT_EQ(view_->getContentOffset(), Vec2(0, -720));

  renderer_.render(*scene_);
  ASSERT_GE(renderer_.calls.size(), 2u);
  // The clip has to surround everything the view draws, so it is pushed first and popped last. Its
  // rectangle is in the view's own space, and the transform carries its corner to (100, 100).
  EXPECT_EQ(renderer_.calls.front().kind, Kind::PushClip);
  EXPECT_EQ(renderer_.calls.front().rect, Rect(0, 0, 400, 200));
  EXPECT_EQ(renderer_.calls.front().transform.apply(Vec2::ZERO), Vec2(100, 100));
  EXPECT_EQ(renderer_.calls.back().kind, Kind::PopClip);
}

}  // namespace
}  // namespace engine
