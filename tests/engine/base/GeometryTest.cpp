/*
 * Pins down the conventions of the geometry and colour types with small worked cases: rectangles
 * include their edges, the right-hand transform applies first, and colour bytes scale to 0..1. The
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color4F.h"
#include "engine/base/Rect.h"

namespace engine {
namespace {

TEST(Rect, ContainsItsEdgesAndIntersectsRectanglesThatTouch) {
  const Rect box(10, 20, 100, 50);
  EXPECT_TRUE(box.containsPoint(Vec2(10, 20)));
  EXPECT_TRUE(box.containsPoint(Vec2(110, 70)));
  EXPECT_FALSE(box.containsPoint(Vec2(110.01f, 70)));
  EXPECT_FALSE(box.containsPoint(Vec2(9.99f, 30)));
  // Only the corner (110, 70) is shared, which is enough.
  EXPECT_TRUE(box.intersectsRect(Rect(110, 70, 5, 5)));
  EXPECT_FALSE(box.intersectsRect(Rect(111, 30, 5, 5)));
  // Spans x from -5 to 110 and y from 0 to 70, hence 115 x 70.
  EXPECT_EQ(box.unionWithRect(Rect(-5, 0, 10, 10)), Rect(-5, 0, 115, 70));
  EXPECT_FLOAT_EQ(box.getMidX(), 60);
  EXPECT_FLOAT_EQ(box.getMaxY(), 70);
}

TEST(AffineTransform, ComposesRightToLeftAndInvertsBack) {
  const AffineTransform scale{2, 0, 0, 3, 0, 0};
  const AffineTransform move{1, 0, 0, 1, 10, 20};
  const Vec2 p(1, 1);
  EXPECT_EQ((move * scale).apply(p), Vec2(12, 23));  // scale first, then move
  // Moving first gives (11, 21), and scaling by 2 and 3 then gives (22, 63).
  EXPECT_EQ((scale * move).apply(p), Vec2(22, 63));

  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const AffineTransform turn{c * 2, -s * 2, s * 0.5f, c * 0.5f, 5, -7};
  const Vec2 back = turn.inverse().apply(turn.apply(Vec2(3, -4)));
  EXPECT_NEAR(back.x, 3, 1e-5);
  EXPECT_NEAR(back.y, -4, 1e-5);
  // The determinant is 0, so no inverse exists and the identity is expected instead.
  EXPECT_EQ((AffineTransform{0, 0, 0, 0, 1, 1}).inverse(), AffineTransform::IDENTITY);
}

TEST(AffineTransform, TransformsARectangleToTheBoxAroundItsCorners) {
  const AffineTransform quarterTurn{0, -1, 1, 0, 0, 0};  // clockwise: (x, y) -> (y, -x)
  // The corners land on (0, 0), (0, -40), (20, 0) and (20, -40), whose box is 20 x 40 from (0,
  // -40).
  EXPECT_EQ(quarterTurn.apply(Rect(0, 0, 40, 20)), Rect(0, -40, 20, 40));
}

TEST(Color, BytesBecomeFractions) {
  const Color4F color(Color4B(255, 0, 51, 102));
  EXPECT_FLOAT_EQ(color.r, 1);
  EXPECT_FLOAT_EQ(color.g, 0);
  // 51 / 255 is 0.2, and 102 / 255 is 0.4.
  EXPECT_FLOAT_EQ(color.b, 0.2f);
  EXPECT_FLOAT_EQ(color.a, 0.4f);
  EXPECT_EQ(Color4B(Color3B::RED, 7), Color4B(255, 0, 0, 7));
}

}  // namespace
}  // namespace engine
