#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvin::server::tables {

// The address a client connects to: the table search's "/tables/<game>/<table>/<ticket>" followed
// by the client's "/<user id>?name=<name>&avatar=<avatar>" (name and avatar URI-encoded).
struct JoinAddress {
  static constexpr size_t kMaxTargetBytes = 2048;

  std::string game;
  int64_t tableId = 0;
  std::string ticket;
  int64_t userId = 0;
  std::string name;    // decoded
  std::string avatar;  // decoded

  // nullopt for anything else, a malformed escape, or a number out of range.
  static std::optional<JoinAddress> parse(std::string_view target);
  // "<game>/<table>": the key of a table in tickets and logs.
  std::string tableKey() const { return game + "/" + std::to_string(tableId); }
};

}  // namespace quorvin::server::tables
