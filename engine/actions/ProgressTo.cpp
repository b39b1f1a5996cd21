/*
 * Starts a percentage run from the value the target has at that moment.
 */
#include "engine/actions/ProgressTo.h"

#include "engine/actions/ProgressTarget.h"
#include "engine/base/Create.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percentage) {
  return engine::create<ProgressTo>(duration, percentage);
}

void ProgressTo::startWithTarget(Node* target) {
  ProgressFromTo::startWithTarget(target);
  // Overwrites the placeholder 0 from init; must follow the base call, which sets progressTarget_.
  if (progressTarget_) from_ = progressTarget_->getPercentage();
}

}  // namespace engine
