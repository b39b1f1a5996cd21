#pragma once

#include "server/tables/TableExecutor.h"

#include <algorithm>
#include <deque>
#include <map>

namespace quorvin::server::tables {

// A table's executor on a clock that only moves when told: tests, the fuzz target and the packet
// benchmark drive a table with it, on one thread, without waiting.
class ManualExecutor : public TableExecutor {
 public:
  void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
  TimerId after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel(TimerId timer) override;

  // Runs posted tasks (and what they post) until none is left.
  void runPending();
  // Moves the clock, running every timer that falls due in order of its time, with the tasks in
  // between.
  void advance(std::chrono::milliseconds by);
  std::chrono::milliseconds now() const override { return now_; }
  size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Timer {
    TimerId id;
    std::function<void()> task;
  };
  std::deque<std::function<void()>> tasks_;
  std::multimap<std::chrono::milliseconds, Timer> timers_;
  std::chrono::milliseconds now_{0};
  TimerId nextTimer_ = 1;
};

}  // namespace quorvin::server::tables
