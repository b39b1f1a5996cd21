#include "engine/runtime/Scheduler.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace engine {
namespace {

// Frame steps are floats added up over many frames: a timer due at 1 s must fire on the frame that
// brings the sum to 0.99999994.
constexpr double kTimeTolerance = 1e-5;

}  // namespace

struct Scheduler::Target {
  bool paused = false;
  std::vector<Timer*> timers;  // live timers of this target
  Update* update = nullptr;
};

struct Scheduler::Timer {
  const void* target = nullptr;
  Target* state = nullptr;
  std::string key;
  Callback callback;
  Ref* owner = nullptr;
  double interval = 0;
  double delay = 0;
  unsigned repeat = 0;
  unsigned calls = 0;
  double elapsed = 0;
  uint64_t firstFrame = 0;
  bool removed = false;
};

struct Scheduler::Update {
  const void* target = nullptr;
  Target* state = nullptr;
  Callback callback;
  Ref* owner = nullptr;
  int priority = 0;
  uint64_t firstFrame = 0;
  bool removed = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  unscheduleAll();
}

Scheduler::Target* Scheduler::findTarget(const void* target) const {
  const auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : it->second.get();
}

Scheduler::Target& Scheduler::targetFor(const void* target, bool paused) {
  // A target already known keeps its state: a paused node stays paused when it schedules more.
  auto& slot = targets_[target];
  if (!slot) {
    slot = std::make_unique<Target>();
    slot->paused = paused;
  }
  return *slot;
}

Scheduler::Timer* Scheduler::findTimer(const Target& target, const std::string& key) const {
  for (Timer* timer : target.timers) {
    if (timer->key == key) return timer;
  }
  return nullptr;
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key, Ref* owner) {
  if (!callback || !target) return;
  Target& state = targetFor(target, paused);
  if (Timer* old = findTimer(state, key)) retire(old);

  auto timer = std::make_unique<Timer>();
  timer->target = target;
  timer->state = &state;
  timer->key = key;
  timer->callback = std::move(callback);
  timer->owner = owner;
  timer->interval = std::max(0.0f, interval);
  timer->delay = std::max(0.0f, delay);
  timer->repeat = repeat;
  timer->firstFrame = frameOpen_ ? frame_ + 1 : frame_;
  state.timers.push_back(timer.get());
  timers_.push_back(std::move(timer));
}

void Scheduler::schedule(Callback callback, const void* target, float interval, bool paused, const std::string& key) {
  schedule(std::move(callback), target, interval, kRepeatForever, 0, paused, key);
}

void Scheduler::scheduleOnce(Callback callback, const void* target, float delay, const std::string& key) {
  const Target* state = findTarget(target);
  schedule(std::move(callback), target, 0, 0, delay, state && state->paused, key);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  Target* state = findTarget(target);
  if (!state) return;
  if (Timer* timer = findTimer(*state, key)) retire(timer);
  dropTargetIfUnused(target);
  collectIfMostlyRetired();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  const Target* state = findTarget(target);
  return state && findTimer(*state, key);
}

void Scheduler::scheduleUpdate(Callback callback, const void* target, int priority, bool paused, Ref* owner) {
  if (!callback || !target) return;
  Target& state = targetFor(target, paused);
  if (state.update) retire(state.update);

  auto update = std::make_unique<Update>();
  update->target = target;
  update->state = &state;
  update->callback = std::move(callback);
  update->owner = owner;
  update->priority = priority;
  update->firstFrame = frameOpen_ ? frame_ + 1 : frame_;
  state.update = update.get();
  // Stable by priority: after every live update of the same priority.
  const auto position = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                         [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
  if (running_ > 0) {
    // Inserting would move entries under the running loop: append and let the loop skip it, then
    // sort it into place when the frame ends.
    updates_.push_back(std::move(update));
    garbage_ = true;
    updatesUnsorted_ = true;
  } else {
    updates_.insert(position, std::move(update));
  }
}

void Scheduler::unscheduleUpdate(const void* target) {
  Target* state = findTarget(target);
  if (!state || !state->update) return;
  retire(state->update);
  dropTargetIfUnused(target);
  collectIfMostlyRetired();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
  const Target* state = findTarget(target);
  return state && state->update;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  Target* state = findTarget(target);
  if (!state) return;
  while (!state->timers.empty()) retire(state->timers.back());
  if (state->update) retire(state->update);
  dropTargetIfUnused(target);
  collectIfMostlyRetired();
}

void Scheduler::unscheduleAll() {
  for (auto& timer : timers_) {
    if (!timer->removed) retire(timer.get());
  }
  for (auto& update : updates_) {
    if (!update->removed) retire(update.get());
  }
  targets_.clear();
  if (running_ == 0) collectGarbage();
}

void Scheduler::pauseTarget(const void* target) {
  if (Target* state = findTarget(target)) state->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
  if (Target* state = findTarget(target)) state->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
  const Target* state = findTarget(target);
  return state && state->paused;
}

size_t Scheduler::timerCount() const {
  size_t count = 0;
  for (const auto& timer : timers_) count += timer->removed ? 0 : 1;
  return count;
}

void Scheduler::retire(Timer* timer) {
  if (timer->removed) return;
  timer->removed = true;
  auto& list = timer->state->timers;
  list.erase(std::remove(list.begin(), list.end(), timer), list.end());
  garbage_ = true;
  ++retired_;
}

void Scheduler::retire(Update* update) {
  if (update->removed) return;
  update->removed = true;
  if (update->state->update == update) update->state->update = nullptr;
  garbage_ = true;
  ++retired_;
}

void Scheduler::collectIfMostlyRetired() {
  // Between frames, retired entries are squeezed out only once they outnumber the live ones, so
  // that unscheduling the timers of many nodes one by one stays linear.
  if (running_ > 0 || retired_ < 16 || retired_ * 2 < timers_.size() + updates_.size()) return;
  retired_ = 0;
  collectGarbage();
}

void Scheduler::dropTargetIfUnused(const void* target) {
  // Retired entries keep a pointer to the record but never read it again, so it can go at once.
  const auto it = targets_.find(target);
  if (it == targets_.end() || !it->second->timers.empty() || it->second->update) return;
  targets_.erase(it);
}

void Scheduler::beginFrame() {
  ++frame_;
  frameOpen_ = true;
}

void Scheduler::update(float dt) {
  if (!frameOpen_) beginFrame();
  ++running_;
  runUpdates(dt);
  runTimers(dt);
  --running_;
  if (running_ == 0) {
    frameOpen_ = false;
    if (garbage_) {
      retired_ = 0;
      collectGarbage();
    }
  }
}

void Scheduler::runUpdates(float dt) {
  const size_t count = updates_.size();
  for (size_t i = 0; i < count; ++i) {
    Update& update = *updates_[i];
    if (update.removed || update.state->paused || frame_ < update.firstFrame) continue;
    RefPtr<Ref> keepAlive(update.owner);
    update.callback(dt);
  }
}

void Scheduler::runTimers(float dt) {
  const size_t count = timers_.size();
  for (size_t i = 0; i < count; ++i) {
    Timer& timer = *timers_[i];
    if (timer.removed || timer.state->paused || frame_ < timer.firstFrame) continue;
    timer.elapsed += dt;
    const double due = timer.calls == 0 && timer.delay > 0 ? timer.delay : timer.interval;
    if (timer.elapsed + kTimeTolerance < due) continue;
    fire(timer);
  }
}

void Scheduler::fire(Timer& timer) {
  const float elapsed = static_cast<float>(timer.elapsed);
  timer.elapsed = 0;
  ++timer.calls;
  const bool last = timer.repeat < kRepeatForever && timer.calls > timer.repeat;
  // Retire before the call so that the callback sees the timer gone and may schedule the key anew.
  if (last) retire(&timer);
  RefPtr<Ref> keepAlive(timer.owner);
  timer.callback(elapsed);
}

void Scheduler::collectGarbage() {
  garbage_ = false;
  // Callbacks are destroyed outside the lists: their captures may reach back into the scheduler.
  std::vector<Callback> dying;
  std::erase_if(timers_, [&](std::unique_ptr<Timer>& timer) {
    if (!timer->removed) return false;
    dying.push_back(std::move(timer->callback));
    return true;
  });
  std::erase_if(updates_, [&](std::unique_ptr<Update>& update) {
    if (!update->removed) return false;
    dying.push_back(std::move(update->callback));
    return true;
  });
  if (updatesUnsorted_) {
    std::stable_sort(
        updates_.begin(), updates_.end(),
        [](const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) { return a->priority < b->priority; });
    updatesUnsorted_ = false;
  }
  ++running_;  // a destructor that unschedules must not collect inside this collection
  dying.clear();
  --running_;
}

}  // namespace engine
