/*
 * Turns the wheel and runs the ball so that it drops into the pocket of a number chosen
 * beforehand. spin works out both motions in advance, and updateBall evaluates them on each tick
 * from the time elapsed. The ball circles on the outer track for the first 0.8 of the time, then
 * sits in its pocket and turns with the wheel until the wheel rests. The number appears after the
 * drop.
 */
#include "roulette/RRWheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/GameServices.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "table/TableSound.h"

using engine::Vec2;

namespace {

constexpr float kBallShare = 0.8f;  // of the spin time, until the drop
constexpr float kBallTurns = 1080;  // degrees before the pocket's own angle

float wrapDegrees(float degrees) {
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here, while 400 gives 40.
  const float d = std::fmod(degrees, 360.0f);
  return d < 0 ? d + 360 : d;
}

float radians(float degrees) {
  return degrees * std::numbers::pi_v<float> / 180;
}

}  // namespace

RRWheel* RRWheel::create(RouletteGametype type) {
  return engine::create<RRWheel>(type);
}

bool RRWheel::init(RouletteGametype type) {
  if (!Node::init()) return false;
  type_ = type;
  pockets_ = roulette::pocketCount(type);
  background_ = engine::Sprite::create("roulette/roulette_wheel_bg.png");
  wheel_ = engine::Sprite::create(type == com::quorvinlabs::ROULETTE_AMERICAN ? "roulette/roulette_wheel_american.png"
                                                                               : "roulette/roulette_wheel_european.png");
  light_ = engine::Sprite::createWithSpriteFrameName("light_wheel.png");
  ball_ = engine::Sprite::createWithSpriteFrameName("ball.png");
  number_ = engine::Label::createWithBMFont("roulette/basker-218.fnt", "0");
  if (!background_ || !wheel_ || !light_ || !ball_ || !number_) {
    engine::log(engine::LogLevel::Error, "RRWheel: the wheel art is missing");
    return false;
  }
  const engine::Size size = background_->getContentSize();
  setContentSize(size);
  const Vec2 centre(size.width / 2, size.height / 2);
  background_->setPosition(centre);
  addChild(background_);
  wheel_->setPosition(centre + Vec2(-7, 7));
  addChild(wheel_);
  light_->setAnchorPoint(Vec2(0, 0.5f));  // the light turns about its inner end, on the wheel's centre
  for (engine::Node* node : {static_cast<engine::Node*>(light_), static_cast<engine::Node*>(ball_)}) {
    node->setPosition(wheel_->getPosition());
    addChild(node);
  }
  number_->setPosition(wheel_->getPosition() + Vec2(0, -10));
  addChild(number_);
  ball_->setVisible(false);
  number_->setVisible(false);
  return true;
}

float RRWheel::pocketAngle(int pocket) const {
  // The rotation is subtracted because it runs against the angles used by putBall. With 37
  // pockets, pocket 10 lies at 97.3 degrees, and at 7.3 once the wheel has turned by 90.
  return static_cast<float>(pocket) * 360 / static_cast<float>(pockets_) - wheel_->getRotation();
}

void RRWheel::putBall(float angle, float radius) {
  ball_->setPosition(wheel_->getPosition() + Vec2(std::cos(radians(angle)), std::sin(radians(angle))) * radius);
}

void RRWheel::spin(int number, float seconds) {
  engine::log("SPIN N=%d seconds=%f", number, static_cast<double>(seconds));
  // At least one second, which also keeps the divisions by time below away from zero.
  const float time = std::max(seconds, 1.0f);
  unschedule(kUpdateTimer);
  light_->setRotation(0);
  target_ = number;
  remaining_ = time;
  targetPocket_ = roulette::reverseIndexOf(number, type_);
  dropped_ = false;
  number_->setVisible(false);
  number_->setString(roulette::numberText(number));

  spinTime_ = time;
  wheelStart_ = wheel_->getRotation();
  // Speed 720 / time falls evenly to zero over the time, which makes one turn: for 10 seconds, 72
  // degrees a second less 7.2 each second covers 720 - 360 = 360.
  wheelDeceleration_ = 720 / (time * time);
  wheelSpeed_ = 720 / time;
  wheelAngle_ = wheelStart_;
  // Three turns and then on to where the pocket will be when the ball drops, so that it falls
  // straight into it.
  const float ballTime = kBallShare * time;
  // wheelAngleAt reads the start angle, spin time and deceleration, so those are set first.
  const float pocketAtDrop = static_cast<float>(targetPocket_) * 360 / static_cast<float>(pockets_) -
                             wheelAngleAt(ballTime);
  const float ballDistance = kBallTurns + wrapDegrees(pocketAtDrop);
  // From distance = deceleration x time squared / 2. For 1280 degrees in 8 seconds this is 40,
  // with a starting speed of 320.
  ballDeceleration_ = 2 * ballDistance / (ballTime * ballTime);
  ballSpeed_ = ballDeceleration_ * ballTime;
  ballAngle_ = 0;

  if (engine::AudioEngine* audio = GameServices::audio()) audio->playBackgroundMusic("roulette/sound/wheel_spin.mp3", false);
  ball_->setVisible(true);
  light_->setVisible(true);
  putBall(0, kTrackRadius);
  schedule([this](float dt) { updateBall(dt); }, kUpdateTimer);
}

float RRWheel::wheelAngleAt(float elapsed) const {
  // Without the limit the formula would turn the wheel backwards after its stop.
  const float t = std::min(elapsed, spinTime_);
  return wheelStart_ + (720 / spinTime_) * t - wheelDeceleration_ * t * t / 2;
}

// Both motions are the closed forms of even deceleration at the time elapsed, so the wheel turns
// exactly once and the ball covers exactly its distance whatever the frame rate.
void RRWheel::updateBall(float dt) {
  remaining_ -= dt;
  const float elapsed = spinTime_ - remaining_;
  wheelAngle_ = wheelAngleAt(elapsed);
  wheelSpeed_ = std::max(0.0f, 720 / spinTime_ - wheelDeceleration_ * elapsed);
  // Must come before the ball is placed, since pocketAngle reads the wheel's rotation.
  wheel_->setRotation(wheelAngle_);
  if (!dropped_) {
    const float ballTime = kBallShare * spinTime_;
    const float t = std::min(elapsed, ballTime);
    ballAngle_ = ballDeceleration_ * ballTime * t - ballDeceleration_ * t * t / 2;
    // Uses the time without the limit, so the speed reaches zero or less at the drop, which is the
    // signal below.
    ballSpeed_ = ballDeceleration_ * (ballTime - elapsed);
    if (ballSpeed_ > 0) {
      putBall(ballAngle_, kTrackRadius);
      light_->setRotation(-ballAngle_);
    } else {
      engine::log("Dropping ball");
      if (engine::AudioEngine* audio = GameServices::audio()) audio->stopBackgroundMusic();
      playTableSound("roulette/sound/ball_drop.mp3");
      dropped_ = true;
      // The angle is taken from the wheel as it stands now, so the ball is in its pocket even if
      // this tick comes late.
      putBall(pocketAngle(targetPocket_), kPocketRadius);
    }
  } else {
    // Worked out again each tick, since the wheel is still turning and carries the ball along.
    const float angle = pocketAngle(targetPocket_);
    putBall(angle, kPocketRadius);
    light_->setRotation(-angle);
    if (!number_->isVisible()) number_->setVisible(true);
  }
  // The wheel has already been set to its final angle in this call, so nothing is left to move.
  if (remaining_ < 0) unschedule(kUpdateTimer);
}

// Leaves the ball in place. During the last part of a spin the next tick would show the number
// again.
void RRWheel::hideNumber() {
  number_->setVisible(false);
}
