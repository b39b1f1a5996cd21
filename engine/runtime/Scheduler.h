#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

// Named timers and per-frame updates, keyed by (target, key). A target is any object address: nodes,
// and singletons that are not nodes. Each frame runs the updates (by priority, then in the order
// they were scheduled) and then the timers (in the order they were scheduled).
//
// Timing: a timer's first call comes once `delay` has passed (or `interval` when there is no delay),
// each later call `interval` after the previous one; the callback's dt is the time since the
// previous call (or since scheduling), quantised to frames, without catch-up. Interval 0 fires
// every frame. `repeat` counts the calls after the first. Whatever is scheduled while a frame runs
// starts counting on the next frame. Scheduling, unscheduling and pausing are safe from inside any
// callback.
class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  // Any repeat from this value up runs until unscheduled.
  static constexpr unsigned kRepeatForever = UINT_MAX - 1;
  static constexpr int kPrioritySystem = INT_MIN;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Replaces (and resets) a timer already scheduled under the same target and key. `owner`, when
  // given, is retained around each call so that the callback may remove its own node.
  void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key, Ref* owner = nullptr);
  void schedule(Callback callback, const void* target, float interval, bool paused, const std::string& key);
  void scheduleOnce(Callback callback, const void* target, float delay, const std::string& key);
  void unschedule(const std::string& key, const void* target);
  bool isScheduled(const std::string& key, const void* target) const;

  // One per-frame update per target; lower priorities run first.
  void scheduleUpdate(Callback callback, const void* target, int priority, bool paused, Ref* owner = nullptr);
  void unscheduleUpdate(const void* target);
  bool isUpdateScheduled(const void* target) const;

  void unscheduleAllForTarget(const void* target);  // timers and update
  void unscheduleAll();

  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  // The Director opens each frame before its tasks and scene changes run, so that what they schedule
  // waits for the next frame; update() opens the frame itself when nobody did.
  void beginFrame();
  void update(float dt);

  size_t timerCount() const;

 private:
  struct Target;
  struct Timer;
  struct Update;

  Target* findTarget(const void* target) const;
  Target& targetFor(const void* target, bool paused);
  Timer* findTimer(const Target& target, const std::string& key) const;
  void retire(Timer* timer);
  void retire(Update* update);
  void runUpdates(float dt);
  void runTimers(float dt);
  void fire(Timer& timer);
  void collectGarbage();
  void dropTargetIfUnused(const void* target);
  void collectIfMostlyRetired();

  std::unordered_map<const void*, std::unique_ptr<Target>> targets_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Update>> updates_;
  uint64_t frame_ = 0;
  bool frameOpen_ = false;
  int running_ = 0;  // depth of update() on the stack
  bool garbage_ = false;
  bool updatesUnsorted_ = false;
  size_t retired_ = 0;
};

}  // namespace engine
