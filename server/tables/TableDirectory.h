#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvin::server::tables {

// What the API host asks of the table servers: a seat for an account, and a finished round's
// reveal. The tables may live in this process or in others; nothing here shares their memory.
class TableDirectory {
 public:
  struct Search {
    std::string game;
    std::optional<int> variant;   // the game's default when absent
    std::optional<int64_t> stake; // the game's default when absent
    int64_t userId = 0;
  };
  enum class Status { Ok, UnknownGame, BadVariant, Unavailable };
  struct Found {
    Status status = Status::Unavailable;
    // "ws://host:port" of the table server, or empty for the address the request came in on.
    std::string origin;
    std::string path;  // "/tables/<game>/<table>/<ticket>"
  };

  virtual ~TableDirectory() = default;
  virtual Found findTable(const Search& search) = 0;
  // The reveal of a finished round as a JSON object, or nullopt for a round not (or no longer) known.
  virtual std::optional<std::string> revealRound(const std::string& roundId) = 0;
};

}  // namespace quorvin::server::tables
