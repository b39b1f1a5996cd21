#pragma once

#include "engine/scene/Node.h"
#include "roulette/Roulette.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The wheel that plays out a spin the server has decided: the wheel turns once clockwise and slows
// to a stop over the spin time; the ball runs three turns and more counter-clockwise, slowing
// evenly, drops into the number's pocket at 80 % of the time and rides there; the number then
// shows in the middle. The ball is aimed at where the pocket will be when it drops, so it never
// jumps. Pocket p of the wheel order is drawn p x 360 / N degrees clockwise from
// 3 o'clock on the unrotated wheel.
class RRWheel : public engine::Node {
 public:
  static constexpr float kTrackRadius = 180;
  static constexpr float kPocketRadius = 140;
  static constexpr const char* kUpdateTimer = "update-ball";

  static RRWheel* create(RouletteGametype type);
  using Node::init;
  bool init(RouletteGametype type);

  void spin(int number, float seconds);
  void updateBall(float dt);
  void hideNumber();

  // The angle of a pocket on the wheel as it is turned now, counter-clockwise from 3 o'clock.
  float pocketAngle(int pocket) const;
  int getPockets() const { return pockets_; }
  bool isDropped() const { return dropped_; }
  bool isSpinning() const { return isScheduled(kUpdateTimer); }
  float getBallAngle() const { return ballAngle_; }
  engine::Sprite* getWheel() const { return wheel_; }
  engine::Sprite* getBall() const { return ball_; }
  engine::Sprite* getLight() const { return light_; }
  engine::Label* getNumberLabel() const { return number_; }

 private:
  void putBall(float angle, float radius);
  float wheelAngleAt(float elapsed) const;

  RouletteGametype type_ = com::quorvinlabs::ROULETTE_EUROPEAN;
  int pockets_ = 37;
  engine::Sprite* background_ = nullptr;
  engine::Sprite* wheel_ = nullptr;
  engine::Sprite* light_ = nullptr;
  engine::Sprite* ball_ = nullptr;
  engine::Label* number_ = nullptr;
  int target_ = 0;
  int targetPocket_ = 0;
  float remaining_ = 0;
  float spinTime_ = 1;
  float wheelStart_ = 0;
  float wheelAngle_ = 0, wheelSpeed_ = 0, wheelDeceleration_ = 0;
  float ballAngle_ = 0, ballSpeed_ = 0, ballDeceleration_ = 0;
  bool dropped_ = false;
};
