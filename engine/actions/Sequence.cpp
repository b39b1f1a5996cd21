/*
 * Plays actions back to back inside one interval. init lays out the start times; update converts
 * progress to seconds and walks forward from current_, starting, finishing and stopping actions
 * until it reaches one still in progress. One update can therefore pass several short or instant
 * actions. current_ and currentStarted_ keep the place between updates.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/actions/ActionTiming.h"
#include "engine/base/Create.h"

namespace engine {

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
  return engine::create<Sequence>(actions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
  return create(first, second);
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions) {
  actions_ = actions;
  double total = 0;
  starts_.clear();
  for (FiniteTimeAction* action : actions_) {
    // Durations of 1, 2 and 0 give starts of 0, 1 and 3.
    starts_.push_back(total);
    total += action->getDuration();
  }
  return initWithDuration(static_cast<float>(total));
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  // The first action is started by the first update, not here.
  currentStarted_ = false;
}

void Sequence::stop() {
  if (currentStarted_ && current_ < actions_.size()) actions_.at(current_)->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::update(float progress) {
  const double now = progress >= 1 ? getDuration() : progress * static_cast<double>(getDuration());
  while (target_ && current_ < actions_.size()) {
    FiniteTimeAction* action = actions_.at(current_);
    if (!currentStarted_) {
      // Set before the call, so that a stop() made during it also stops this action.
      currentStarted_ = true;
      action->startWithTarget(target_);
      if (!target_) return;
    }
    const double start = starts_[current_];
    const double duration = action->getDuration();
    // At progress 1 all remaining actions finish, whatever rounding did to the times.
    if (progress >= 1 || now + kActionTimeTolerance >= start + duration) {
      action->update(1);
      // A callback in the action may have stopped this sequence: then nothing after it runs.
      if (!target_) return;
      action->stop();
      ++current_;
      currentStarted_ = false;
      continue;
    }
    // An action of 2 s that starts at 1 gets (2 - 1) / 2 = 0.5 when now is 2.
    action->update(static_cast<float>(std::clamp((now - start) / duration, 0.0, 1.0)));
    return;
  }
}

}  // namespace engine
