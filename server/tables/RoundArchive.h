#pragma once

#include "server/tables/RoundRecord.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvin::server::tables {

// A finished round's reveal, as GET /rounds/<round_id> answers it:
// {"round_id", "seed", "game", "variant", "stake", "table", "draws": [[n, result], ...], "deal"}
std::string revealJson(const RoundRecord& record);

// The reveals of the latest finished rounds, by round id, for GET /rounds/<round_id>. Keeps at
// most `capacity` rounds (the oldest go first). Thread-safe.
class RoundArchive {
 public:
  explicit RoundArchive(size_t capacity = 100000) : capacity_(capacity) {}

  void add(const RoundRecord& record);
  // {"round_id", "seed", "game", "variant", "stake", "table", "draws": [[n, result], ...], "deal"}
  std::optional<std::string> reveal(const std::string& roundId) const;

 private:
  size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> reveals_;
  std::deque<std::string> order_;
};

}  // namespace quorvin::server::tables
