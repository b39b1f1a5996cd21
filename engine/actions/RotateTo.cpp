/*
 * Turns a node linearly from its rotation at start to a given angle.
 */
#include "engine/actions/RotateTo.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
  return engine::create<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees) {
  end_ = degrees;
  return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateTo::update(float progress) {
  // The end is set directly because the interpolation can miss it by float rounding; progress
  // beyond 1 stays there too. From 350 to 10, halfway is 180.
  if (target_) target_->setRotation(progress >= 1 ? end_ : start_ + (end_ - start_) * progress);
}

}  // namespace engine
