/*
 * Keeps the clock of an interval action: starting resets it, and each step advances it before
 * handing the progress to update().
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

#include "engine/actions/ActionTiming.h"

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
  setDuration(duration);
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
}

float ActionInterval::progress() const {
  // Checked first, so a zero duration never reaches the division.
  if (isDone()) return 1;
  return static_cast<float>(std::clamp(elapsed_ / getDuration(), 0.0, 1.0));
}

void ActionInterval::step(float dt) {
  elapsed_ += dt;
  update(progress());
}

bool ActionInterval::isDone() const {
  return elapsed_ + kActionTimeTolerance >= getDuration();
}

}  // namespace engine
