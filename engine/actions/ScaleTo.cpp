/*
 * Interpolates a node's x and y scales separately, from the values read at start to the end
 * values.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
  return engine::create<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  return engine::create<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
  endX_ = scaleX;
  endY_ = scaleY;
  return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read on every start, so a repeated run begins from the scale the target has then.
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
  if (!target_) return;
  // From 1 to 3, progress 0.25 gives 1.5. Progress isn't clamped, so overshooting easings go past
  // the end scale.
  target_->setScale(startX_ + (endX_ - startX_) * progress, startY_ + (endY_ - startY_) * progress);
}

}  // namespace engine
