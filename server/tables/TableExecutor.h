#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace quorvin::server::tables {

// Where a table's work runs: one task at a time, in the order posted, never two at once, so that
// a table's state is touched by one thread at a time. Timers fire on the same executor.
class TableExecutor {
 public:
  using TimerId = uint64_t;
  virtual ~TableExecutor() = default;

  virtual void post(std::function<void()> task) = 0;
  // A one-shot timer; cancel() before it fires means it never runs.
  virtual TimerId after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  virtual void cancel(TimerId timer) = 0;
  // The clock the timers count on, from an arbitrary origin.
  virtual std::chrono::milliseconds now() const = 0;
};

}  // namespace quorvin::server::tables
