#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns its target by an angle in clockwise degrees. Rotations add up and are never wrapped to a
// turn: two RotateBy(…, 720) leave the target at 1440.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);

  bool init(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  float start_ = 0;
  float delta_ = 0;
};

}  // namespace engine
