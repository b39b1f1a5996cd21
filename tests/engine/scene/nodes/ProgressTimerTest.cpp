/*
 * Checks which part of a picture a progress timer shows, by measuring the triangles it builds, and
 * how its percentage behaves when set directly or driven by actions. The geometry tests need no
 * scene, because the vertices can be read straight after a setter. The action test puts the timer
 * into a running scene so that the director steps its actions.
 */
#include "engine/scene/ProgressTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "NodeTestSupport.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ProgressTo.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::NodeTest;

// The picture is 40 × 20 rather than square, so mixing up width and height would change the
// measured results.
class ProgressTimerTest : public NodeTest {
 protected:
  ProgressTimerTest() {
    writeSolidPng("ring.png", 40, 20);
    timer_ = ProgressTimer::create(Sprite::create("ring.png"));
  }

  // The covered part of the picture, as a fraction of its area.
  float coveredFraction() const {
    // Adds up half the cross product of two edges for each triangle. The absolute value makes
    // winding irrelevant, and the sum is right only while triangles do not overlap. (0,0), (40,0),
    // (0,20) gives 400 of 800, or 0.5.
    const std::vector<TexturedVertex>& v = timer_->getVertices();
    float area = 0;
    for (size_t i = 0; i + 3 <= v.size(); i += 3) {
      const Vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
      area += std::fabs(a.x * b.y - a.y * b.x) / 2;
    }
    return area / (40 * 20);
  }
  // The smallest box around the vertices. With none it returns the inverted starting limits, so
  // callers set a percentage above 0 first.
  Rect bounds() const {
    const std::vector<TexturedVertex>& v = timer_->getVertices();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TexturedVertex& vertex : v) {
      minX = std::min(minX, vertex.position.x), maxX = std::max(maxX, vertex.position.x);
      minY = std::min(minY, vertex.position.y), maxY = std::max(maxY, vertex.position.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
  }

  ProgressTimer* timer_ = nullptr;
};

TEST_F(ProgressTimerTest, BarsGrowFromTheirMidpoint) {
  struct Case {
    const char* name;
    Vec2 midpoint, rate;
    float percentage;
    Rect shown;
  };
  // The rate selects the axes that shrink and the midpoint is what stays in place. At 25 % from
  // the right the width is 10 and x is 40 - 10 = 30. With both axes at 50 % the box is 20 × 10, a
  // quarter of the area.
  const Case cases[] = {
      {"vertical from the bottom", {0.5f, 0}, {0, 1}, 30, {0, 0, 40, 6}},
      {"horizontal from the left", {0, 0.5f}, {1, 0}, 40, {0, 0, 16, 20}},
      {"horizontal from the right", {1, 0.5f}, {1, 0}, 25, {30, 0, 10, 20}},
      {"from the centre both ways", {0.5f, 0.5f}, {1, 1}, 50, {10, 5, 20, 10}},
      {"full", {0, 0.5f}, {1, 0}, 100, {0, 0, 40, 20}},
  };
  timer_->setType(ProgressTimer::Type::Bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timer_->setMidpoint(c.midpoint);
    timer_->setBarChangeRate(c.rate);
    timer_->setPercentage(c.percentage);
    const Rect shown = bounds();
    EXPECT_TRUE(shown.origin.fuzzyEquals(c.shown.origin, 1e-4f));
    EXPECT_TRUE(Vec2(shown.size).fuzzyEquals(Vec2(c.shown.size), 1e-4f));
  }
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
  EXPECT_EQ(timer_->getType(), ProgressTimer::Type::Radial);
  // At every eighth of a turn the swept angle and the covered area agree.
  for (float percentage : {12.5f, 25.0f, 50.0f, 62.5f, 87.5f, 100.0f}) {
    SCOPED_TRACE(percentage);
    timer_->setPercentage(percentage);
    // Angle and area agree only at eighths, because the angle is measured in a unit square whose
    // corners lie at 45°. At 30° the sector covers about 0.072 of the area, though 30/360 is
    // 0.083.
    EXPECT_NEAR(coveredFraction(), percentage / 100, 1e-4f);
  }
  // A quarter is the top-right quadrant: right of and above the centre.
  timer_->setPercentage(25);
  EXPECT_TRUE(bounds().origin.fuzzyEquals(Vec2(20, 10), 1e-4f));
  // 30 degrees past twelve: the sector ends on the top edge, tan(30°) × half the unit height right of the centre.
  timer_->setPercentage(100.0f / 12);
  const Rect sector = bounds();
  // 20 + 20 × 0.577 is about 31.55. The width of 40 scales the unit-square result to the picture.
  EXPECT_NEAR(sector.getMaxX(), 20 + 40 * 0.5f * std::tan(static_cast<float>(M_PI) / 6), 1e-3f);
  EXPECT_NEAR(sector.getMinY(), 10, 1e-4f);
  timer_->setPercentage(0);
  // Nothing shown means no vertices at all, not triangles without area.
  EXPECT_TRUE(timer_->getVertices().empty());
}

TEST_F(ProgressTimerTest, PercentagesClampAndReadBackMidAction) {
  timer_->setPercentage(150);
  EXPECT_EQ(timer_->getPercentage(), 100);
  timer_->setPercentage(-5);
  EXPECT_EQ(timer_->getPercentage(), 0);

  Scene* scene = director_.runEmptyScene();
  scene->addChild(timer_);
  timer_->runAction(ProgressFromTo::create(15, 25, 100));
  // A step of no length starts the action without using up any of its time, so the timer already
  // shows the starting value.
  director_.step(0);
  EXPECT_FLOAT_EQ(timer_->getPercentage(), 25);
  // Half of 15 s gives 25 + 75 × 0.5 = 62.5. Steps of 0.25 s are exact in binary, so no rounding
  // builds up.
  director_.advance(7.5f, 0.25f);
  EXPECT_NEAR(timer_->getPercentage(), 62.5f, 1e-3f);
  director_.advance(7.5f, 0.25f);
  EXPECT_FLOAT_EQ(timer_->getPercentage(), 100);

  // ProgressTo starts from the current percentage.
  timer_->setPercentage(40);
  timer_->runAction(ProgressTo::create(2, 0));
  director_.step(0);
  director_.advance(1, 0.25f);
  // Halfway from 40 to 0.
  EXPECT_NEAR(timer_->getPercentage(), 20, 1e-3f);
}

}  // namespace
}  // namespace engine
