#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "RouletteFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "roulette/RRWheel.h"

namespace roulette_test {
namespace {

constexpr auto kAmerican = com::quorvinlabs::ROULETTE_AMERICAN;
constexpr auto kEuropean = com::quorvinlabs::ROULETTE_EUROPEAN;

class RRWheelTest : public RouletteFixture {
 protected:
  RRWheel* makeWheel(RouletteGametype type) {
    RRWheel* wheel = RRWheel::create(type);
    EXPECT_NE(wheel, nullptr);
    scene()->addChild(wheel);
    return wheel;
  }
  // Where the ball sits, counter-clockwise from 3 o'clock around the wheel's centre, in 0..360.
  static float ballAngle(const RRWheel* wheel) {
    const engine::Vec2 d = wheel->getBall()->getPosition() - wheel->getWheel()->getPosition();
    return wrap(std::atan2(d.y, d.x) * 180 / std::numbers::pi_v<float>);
  }
  static float ballRadius(const RRWheel* wheel) {
    return wheel->getBall()->getPosition().distance(wheel->getWheel()->getPosition());
  }
  static float wrap(float degrees) {
    const float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360 : d;
  }
  static float angleBetween(float a, float b) {
    const float d = wrap(a - b);
    return std::min(d, 360 - d);
  }
};

// Pocket p of the wheel order is drawn p x 360 / N degrees clockwise from 3 o'clock: wherever the
// wheel comes to rest, the ball must sit over the pocket of the number asked for.
TEST_F(RRWheelTest, TheBallLandsInThePocketOfEveryNumber) {
  for (auto type : {kEuropean, kAmerican}) {
    RRWheel* wheel = makeWheel(type);
    const int pockets = roulette::pocketCount(type);
    EXPECT_EQ(wheel->getPockets(), pockets);
    for (int position = 0; position < pockets; ++position) {
      const int n = roulette::wheelOrder(roulette::variantOf(type))[static_cast<size_t>(position)];
      wheel->spin(n, 2);
      director_.advance(2.1f);
      ASSERT_FALSE(wheel->isSpinning()) << n;
      ASSERT_TRUE(wheel->isDropped()) << n;
      const float expected = wrap(-position * 360.0f / pockets - wheel->getWheel()->getRotation());
      EXPECT_LT(angleBetween(ballAngle(wheel), expected), 0.05f) << "number " << n;
      EXPECT_NEAR(ballRadius(wheel), RRWheel::kPocketRadius, 0.01f);
      EXPECT_TRUE(wheel->getNumberLabel()->isVisible());
      EXPECT_EQ(wheel->getNumberLabel()->getString(), roulette::numberText(n));
    }
    wheel->removeFromParent();
  }
}

// The ball runs three turns and on to the pocket, so that it drops where it is: no jump.
TEST_F(RRWheelTest, TheBallRunsThreeTurnsAndMoreAndDropsAtFourFifths) {
  RRWheel* wheel = makeWheel(kEuropean);
  const float rest = wheel->getWheel()->getRotation();
  wheel->spin(0, 10);
  EXPECT_TRUE(logged("SPIN N=0 seconds=10.000000"));
  EXPECT_TRUE(wheel->getBall()->isVisible());
  EXPECT_FALSE(wheel->getNumberLabel()->isVisible());
  director_.advance(7.9f);
  EXPECT_FALSE(wheel->isDropped());
  EXPECT_NEAR(ballRadius(wheel), RRWheel::kTrackRadius, 0.01f);
  EXPECT_NEAR(wheel->getLight()->getRotation(), -wheel->getBallAngle(), 0.001f);
  float onTrack = 0;
  int frames = 0;
  while (!wheel->isDropped() && frames++ < 20) {
    onTrack = ballAngle(wheel);
    director_.step();
  }
  ASSERT_TRUE(wheel->isDropped());
  EXPECT_NEAR(frames * engine::testing::HeadlessDirector::kFrame, 0.1f, 0.02f);  // at 8 s
  EXPECT_TRUE(logged("Dropping ball"));
  EXPECT_GE(wheel->getBallAngle(), 1080);
  EXPECT_LT(wheel->getBallAngle(), 1440);
  // From the track into pocket 0 where it passes: no further than the wheel turns in a frame.
  EXPECT_LT(angleBetween(onTrack, ballAngle(wheel)), 0.3f);
  EXPECT_EQ(effectCount("roulette/sound/ball_drop.mp3"), 1);
  EXPECT_EQ(audio_.calls().front(), "playBackgroundMusic roulette/sound/wheel_spin.mp3 once");
  EXPECT_FALSE(audio_.isBackgroundMusicPlaying());
  director_.advance(2);
  // The wheel turned once, slowing to a stop.
  EXPECT_NEAR(wheel->getWheel()->getRotation() - rest, 360, 0.01f);
  EXPECT_FALSE(wheel->isSpinning());
}

TEST_F(RRWheelTest, ShortSpinsLastASecondAndDoubleZeroReadsSo) {
  RRWheel* wheel = makeWheel(kAmerican);
  wheel->spin(17, 0.5f);
  director_.advance(0.78f);
  EXPECT_FALSE(wheel->isDropped());
  director_.advance(0.05f);
  EXPECT_TRUE(wheel->isDropped());
  director_.advance(0.2f);
  EXPECT_FALSE(wheel->isSpinning());

  wheel->spin(37, 10);
  EXPECT_EQ(wheel->getNumberLabel()->getString(), "00");
  director_.advance(8.1f);
  EXPECT_LT(angleBetween(ballAngle(wheel), wrap(-19 * 360.0f / 38 - wheel->getWheel()->getRotation())), 0.05f);
}

TEST_F(RRWheelTest, ASecondSpinStartsOverFromTheWheelsAngle) {
  RRWheel* wheel = makeWheel(kEuropean);
  wheel->spin(5, 4);
  director_.advance(2);
  const float turned = wheel->getWheel()->getRotation();
  EXPECT_GT(turned, 100);
  wheel->spin(26, 4);
  EXPECT_EQ(wheel->getBallAngle(), 0);
  EXPECT_FALSE(wheel->isDropped());
  EXPECT_EQ(wheel->getWheel()->getRotation(), turned);
  director_.step();
  EXPECT_GT(wheel->getWheel()->getRotation(), turned);
  director_.advance(4.1f);
  EXPECT_NEAR(wheel->getWheel()->getRotation() - turned, 360, 0.01f);
  wheel->hideNumber();
  EXPECT_FALSE(wheel->getNumberLabel()->isVisible());
  EXPECT_TRUE(wheel->getBall()->isVisible());
}

}  // namespace
}  // namespace roulette_test
