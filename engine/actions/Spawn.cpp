/*
 * Runs several actions side by side on one target. Each update turns overall progress into seconds
 * and gives every unfinished action progress measured against its own duration. An action whose
 * time is up gets a final update of 1, and finished_ leaves it out of later updates.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/actions/ActionTiming.h"
#include "engine/base/Create.h"

namespace engine {

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
  return engine::create<Spawn>(actions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
  return create(first, second);
}

bool Spawn::init(const Vector<FiniteTimeAction*>& actions) {
  actions_ = actions;
  float longest = 0;
  // An empty list leaves the duration at 0.
  for (FiniteTimeAction* action : actions_) longest = std::max(longest, action->getDuration());
  finished_.assign(actions_.size(), false);
  return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Reset on each start so that the same Spawn can run again, for instance inside a Repeat.
  finished_.assign(actions_.size(), false);
  for (FiniteTimeAction* action : actions_) {
    // Starting an earlier action may have stopped this one; the rest are then not started.
    if (!target_) return;
    action->startWithTarget(target);
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (!finished_[i]) actions_.at(i)->stop();
  }
  ActionInterval::stop();
}

void Spawn::update(float progress) {
  const double now = progress >= 1 ? getDuration() : progress * static_cast<double>(getDuration());
  for (size_t i = 0; i < actions_.size() && target_; ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction* action = actions_.at(i);
    const double duration = action->getDuration();
    if (progress >= 1 || now + kActionTimeTolerance >= duration) {
      finished_[i] = true;
      action->update(1);
      if (!target_) return;
      action->stop();
    } else {
      // With durations of 1 and 4, now = 2 finds the first finished and gives the second 2 / 4 =
      // 0.5.
      action->update(static_cast<float>(std::clamp(now / duration, 0.0, 1.0)));
    }
  }
}

}  // namespace engine
