/*
 * Turns a node by adding a growing share of an angle to the rotation read at start.
 */
#include "engine/actions/RotateBy.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
  return engine::create<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees) {
  delta_ = degrees;
  return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float progress) {
  // From 350 with a delta of 90, halfway sets 395. Rotation set by others during the run is
  // overwritten.
  if (target_) target_->setRotation(start_ + delta_ * progress);
}

}  // namespace engine
