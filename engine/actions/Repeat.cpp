/*
 * Plays one inner action several times within a single interval. Each update turns overall
 * progress into seconds, finishes the runs whose end has passed, then gives the current run its
 * own progress. completed_ counts finished runs, so it also gives the current run's start time.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>

#include "engine/actions/ActionTiming.h"
#include "engine/base/Create.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  return engine::create<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  if (!action) return false;
  inner_ = action;
  times_ = times;
  return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
  // After the last run, update has already stopped the inner action.
  if (completed_ < times_) inner_->stop();
  ActionInterval::stop();
}

void Repeat::update(float progress) {
  const double each = inner_->getDuration();
  const double now = progress >= 1 ? getDuration() : progress * static_cast<double>(getDuration());
  while (target_ && completed_ < times_) {
    const double start = completed_ * each;
    if (progress >= 1 || now + kActionTimeTolerance >= start + each) {
      inner_->update(1);
      // The inner update may have stopped this action, and stop() has then stopped the inner one
      // too.
      if (!target_) return;
      inner_->stop();
      ++completed_;
      if (completed_ < times_) inner_->startWithTarget(target_);
      continue;
    }
    // With runs of 2 s, now = 5 has finished two runs and puts the third at (5 - 4) / 2 = 0.5.
    inner_->update(static_cast<float>(std::clamp((now - start) / each, 0.0, 1.0)));
    return;
  }
}

}  // namespace engine
