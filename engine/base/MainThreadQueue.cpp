/*
 * Posted tasks gather in one vector under a mutex. Running or discarding swaps that vector out and
 * works on it unlocked, so a task can post again without deadlock.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::post(Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

size_t MainThreadQueue::runPending() {
  std::vector<Task> running;
  {
    std::lock_guard lock(mutex_);
    running.swap(tasks_);
  }
  for (Task& task : running) task();
  return running.size();
}

size_t MainThreadQueue::discardPending() {
  std::vector<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(tasks_);
  }
  // The dropped tasks are destroyed on return, after the lock is gone, so destructors of what they
  // captured may use the queue.
  return dropped.size();
}

size_t MainThreadQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace engine
