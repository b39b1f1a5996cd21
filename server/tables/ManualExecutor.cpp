/*
 * Keeps posted tasks in a queue and timers sorted by due time, where timers due together run in
 * the order they were set.
 */
#include "server/tables/ManualExecutor.h"

namespace quorvin::server::tables {

ManualExecutor::TimerId ManualExecutor::after(std::chrono::milliseconds delay, std::function<void()> task) {
  const TimerId id = nextTimer_++;
  timers_.emplace(now_ + std::max(delay, std::chrono::milliseconds(0)), Timer{id, std::move(task)});
  return id;
}

void ManualExecutor::cancel(TimerId timer) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.id == timer) {
      timers_.erase(it);
      return;
    }
  }
}

void ManualExecutor::runPending() {
  while (!tasks_.empty()) {
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
  }
}

void ManualExecutor::advance(std::chrono::milliseconds by) {
  const auto until = now_ + by;
  runPending();
  while (!timers_.empty() && timers_.begin()->first <= until) {
    auto due = timers_.begin();
    // The clock stands at the due time while the task runs, so a 30 ms timer that sets itself
    // again fires at 30, 60 and 90 within advance(100).
    now_ = due->first;
    auto task = std::move(due->second.task);
    timers_.erase(due);
    task();
    runPending();
  }
  now_ = until;
}

}  // namespace quorvin::server::tables
