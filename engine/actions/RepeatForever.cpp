/*
 * Steps the inner action directly and restarts it whenever it is done, bypassing this action's own
 * progress.
 */
#include "engine/actions/RepeatForever.h"

#include <cmath>

#include "engine/base/Create.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
  return engine::create<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
  if (!action) return false;
  inner_ = action;
  return initWithDuration(action->getDuration());
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void RepeatForever::step(float dt) {
  inner_->step(dt);
  // The inner step may have stopped this action; without a target there is nothing to restart on.
  if (!target_ || !inner_->isDone()) return;
  const double duration = inner_->getDuration();
  double leftover = inner_->getElapsed() - duration;
  // Drops whole missed runs: with a 2 s run, 5 s left over becomes 1 s. The duration test keeps
  // fmod from a zero divisor.
  if (duration > 0 && leftover > duration) leftover = std::fmod(leftover, duration);
  inner_->startWithTarget(target_);
  if (leftover > 0) inner_->step(static_cast<float>(leftover));
}

}  // namespace engine
