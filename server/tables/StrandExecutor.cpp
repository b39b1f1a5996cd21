/*
 * Runs a table's tasks and timers on its strand, with timers_ owning the timers that are still
 * pending.
 */
#include "server/tables/StrandExecutor.h"

#include <boost/asio/post.hpp>

namespace quorvin::server::tables {

void StrandExecutor::post(std::function<void()> task) {
  boost::asio::post(strand_, std::move(task));
}

// Called on the strand, like everything a table does.
StrandExecutor::TimerId StrandExecutor::after(std::chrono::milliseconds delay, std::function<void()> task) {
  const TimerId id = nextTimer_++;
  auto timer = std::make_unique<boost::asio::steady_timer>(strand_, delay);
  // The handler holds the executor, which therefore outlives its pending waits.
  timer->async_wait([self = shared_from_this(), id, task = std::move(task)](boost::system::error_code error) {
    if (error) return;
    // A wait that has expired may already be queued when cancel comes, and then arrives without an
    // error; the missing map entry is what stops it.
    if (self->timers_.erase(id) == 0) return;
    task();
  });
  timers_.emplace(id, std::move(timer));
  return id;
}

std::chrono::milliseconds StrandExecutor::now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      boost::asio::steady_timer::clock_type::now().time_since_epoch());
}

void StrandExecutor::cancel(TimerId timer) {
  auto found = timers_.find(timer);
  if (found == timers_.end()) return;
  found->second->cancel();
  timers_.erase(found);
}

}  // namespace quorvin::server::tables
