/*
 * Moves a node by adding a growing share of a displacement to a start point that follows outside
 * moves.
 */
#include "engine/actions/MoveBy.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return engine::create<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
  delta_ = delta;
  return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float progress) {
  if (!target_) return;
  // Shift the start by whatever others moved the target since the last update: previous_ at x = 10
  // and a position at x = 15 shift it by 5.
  start_ += target_->getPosition() - previous_;
  const Vec2 position = start_ + delta_ * progress;
  target_->setPosition(position);
  previous_ = position;
}

}  // namespace engine
