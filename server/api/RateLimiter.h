#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvin::server {

// At most `limit` uses per key in each window of `windowSeconds` (fixed windows on the server's
// clock). Keys idle for a window are forgotten, so the table stays as small as the traffic.
class RateLimiter {
 public:
  RateLimiter(int limit, int64_t windowSeconds) : limit_(limit), window_(windowSeconds) {}

  // Counts a use; false when the key has used up its window.
  bool allow(const std::string& key, int64_t now);

 private:
  struct Window {
    int64_t start = 0;
    int used = 0;
  };

  const int limit_;
  const int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  int64_t lastSweep_ = 0;
};

}  // namespace quorvin::server
