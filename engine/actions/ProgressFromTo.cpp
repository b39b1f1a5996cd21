/*
 * Drives a percentage linearly between two values on targets that implement ProgressTarget.
 */
#include "engine/actions/ProgressFromTo.h"

#include "engine/actions/ProgressTarget.h"
#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  return engine::create<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
  from_ = fromPercentage;
  to_ = toPercentage;
  return initWithDuration(duration);
}

void ProgressFromTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Null when the node isn't a ProgressTarget, which turns update into a no-op.
  progressTarget_ = dynamic_cast<ProgressTarget*>(target);
}

void ProgressFromTo::update(float progress) {
  // progressTarget_ isn't cleared along with target_, so both are tested. From 20 to 80, progress
  // 0.5 sets 50.
  if (target_ && progressTarget_) progressTarget_->setPercentage(from_ + (to_ - from_) * progress);
}

}  // namespace engine
