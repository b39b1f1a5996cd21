/*
 * Covers the countdown ring around an avatar: its layering, how far it is filled, the ticking near
 * the end and the two ways of stopping. The fixture puts one ring avatar in the scene, and each
 * test starts progress and moves the director's clock by known amounts. Ring percentage, elapsed
 * time and the number of recorded sound effects are then compared with values worked out from the
 * total and the time already spent.
 */
#include "table/AvatarNodeWithProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include "TableViewFixture.h"

#include "engine/scene/ClippingNode.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace table_test {
namespace {

class AvatarRingTest : public TableViewFixture {
 protected:
  AvatarRingTest() {
    avatar_ = AvatarNodeWithProgress::create("guy_1.jpg", "circle_142.png", "border_142.png", "progress_bar_border.png",
                                             "progress_bar.png");
    EXPECT_NE(avatar_, nullptr);
    scene()->addChild(avatar_);
  }
  int ticks() const { return effectCount("table/sound/tick.mp3"); }

  AvatarNodeWithProgress* avatar_ = nullptr;
};

TEST_F(AvatarRingTest, TakesTheBorderSizeAndDrawsRingOverPictureUnderFrame) {
  EXPECT_EQ(avatar_->getContentSize(), engine::Size(160, 160));
  EXPECT_EQ(avatar_->getRing()->getPosition(), engine::Vec2(80, 80));
  EXPECT_EQ(avatar_->getClip()->getPosition(), engine::Vec2(80, 80));
  const auto& children = avatar_->getChildren();
  std::vector<engine::Node*> order;
  for (engine::Node* child : children) order.push_back(child);
  // Sorting by z-order alone gives the drawing order, and the stable sort keeps siblings of equal
  // z in the order they were added.
  std::stable_sort(order.begin(), order.end(),
                   [](engine::Node* a, engine::Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
  const std::vector<engine::Node*> expected = {avatar_->getClip(), avatar_->getRingBorder(), avatar_->getRing(),
                                               avatar_->getOverlay()};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(avatar_->getRing()->isVisible());
  EXPECT_FALSE(avatar_->getRingBorder()->isVisible());
  EXPECT_EQ(avatar_->getTotalDuration(), 0);
  EXPECT_EQ(avatar_->getStartDuration(), 0);
}

TEST_F(AvatarRingTest, RingFillsFromTheTimeSpentToFullOverTheTimeLeft) {
  avatar_->startProgress(20, 5);
  EXPECT_TRUE(avatar_->getRing()->isVisible());
  EXPECT_TRUE(avatar_->getRingBorder()->isVisible());
  // A step of zero lets the ring take its starting value without using up time: 5 of 20 seconds is
  // 25%.
  director_.step(0);
  EXPECT_NEAR(avatar_->getRing()->getPercentage(), 25, 0.01);
  EXPECT_NEAR(avatar_->getStartDuration(), 5, 0.01);
  director_.advance(7.5f);
  // Half of the remaining 15 seconds has passed, so 5 + 7.5 = 12.5 of 20, or 62.5%.
  EXPECT_NEAR(avatar_->getRing()->getPercentage(), 62.5, 0.5);
  EXPECT_NEAR(avatar_->getStartDuration(), 12.5, 0.1);
  EXPECT_FLOAT_EQ(avatar_->getTotalDuration(), 20);
  director_.advance(7.5f);
  EXPECT_FLOAT_EQ(avatar_->getRing()->getPercentage(), 100);
}

TEST_F(AvatarRingTest, TicksElevenTimesFromTenSecondsBeforeTheTotal) {
  avatar_->setTickSound("table/sound/tick.mp3");
  avatar_->startProgress(20, 5);
  // The first tick comes 20 - 10 = 10 seconds after the call, so 9.9 is still silent and 10.1 has
  // one. At 15.1 there are six, for seconds 10 to 15, and at 25.1 eleven, for 10 to 20, with none
  // after that.
  director_.advance(9.9f);
  EXPECT_EQ(ticks(), 0);
  director_.advance(0.2f);
  EXPECT_EQ(ticks(), 1);
  director_.advance(5.0f);
  EXPECT_EQ(ticks(), 6);
  director_.advance(10.0f);
  EXPECT_EQ(ticks(), 11);

  audio_.clearCalls();
  avatar_->startProgress(12, 0);
  // With a total of 12 the first tick falls at 2 seconds. Stopping then has to cancel the others,
  // or the next 20 seconds would raise the count.
  director_.advance(2.5f);
  EXPECT_EQ(ticks(), 1);
  avatar_->stopProgress(false);
  director_.advance(20.0f);
  EXPECT_EQ(ticks(), 1);
}

TEST_F(AvatarRingTest, ANonPositiveTotalShowsNoRingAndSchedulesNoTick) {
  avatar_->setTickSound("table/sound/tick.mp3");
  for (float total : {0.0f, -3.0f}) {
    avatar_->startProgress(total, 0);
    EXPECT_FALSE(avatar_->getRing()->isVisible());
    EXPECT_FALSE(avatar_->isScheduled(AvatarNodeWithProgress::kTickTimer));
    // A negative total is reported as zero, not stored as given.
    EXPECT_EQ(avatar_->getTotalDuration(), 0);
  }
  director_.advance(15);
  EXPECT_EQ(ticks(), 0);
}

TEST_F(AvatarRingTest, StoppingAnimatedFillsTheRingThenHidesIt) {
  avatar_->startProgress(10, 0);
  director_.advance(4);
  avatar_->stopProgress(true);
  EXPECT_FALSE(avatar_->getRingBorder()->isVisible());
  director_.advance(0.25f);
  // The ring stood at 40% when stopped and runs to 100% in half a second, so halfway it shows 70%.
  EXPECT_NEAR(avatar_->getRing()->getPercentage(), 70, 1);
  director_.advance(0.3f);
  EXPECT_FALSE(avatar_->getRing()->isVisible());
  EXPECT_EQ(avatar_->getStartDuration(), 0);

  avatar_->startProgress(10, 0);
  director_.advance(4);
  avatar_->stopProgress(false);
  EXPECT_FALSE(avatar_->getRing()->isVisible());
  EXPECT_EQ(avatar_->getRing()->getPercentage(), 0);
  // Letting time pass shows that no leftover animation goes on filling the hidden ring.
  director_.advance(1);
  EXPECT_EQ(avatar_->getRing()->getPercentage(), 0);
}

}  // namespace
}  // namespace table_test
