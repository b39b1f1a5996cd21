/*
 * Counts uses per key under one mutex; a key's count restarts once its window has passed, and
 * stale keys are swept at most once per window.
 */
#include "server/api/RateLimiter.h"

namespace quorvin::server {

bool RateLimiter::allow(const std::string& key, int64_t now) {
  std::lock_guard lock(mutex_);
  if (now - lastSweep_ >= window_) {
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
    lastSweep_ = now;
  }
  Window& window = windows_[key];
  if (now - window.start >= window_) window = {now, 0};
  if (window.used >= limit_) return false;
  ++window.used;
  return true;
}

}  // namespace quorvin::server
