#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Tasks handed to the main thread from any thread. The Director runs them at the start of each
// loop turn; a task posted while the queue runs waits for the next turn.
class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  void post(Task task);
  size_t runPending();  // main thread only; returns how many tasks ran
  size_t pendingCount() const;
  // Drops the tasks not yet run (a reset for tests); returns how many were dropped.
  size_t discardPending();

 private:
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
};

}  // namespace engine
