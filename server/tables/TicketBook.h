#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvin::server::tables {

// The tickets the table search hands out: 32 random bytes (the OS's generator) as hex, each bound
// to one account, one table and an expiry. A ticket admits its account to its table until it is
// revoked (the seat was given up) or, while it has not been used, until it expires; so the reconnects
// of a player who still holds his seat go through on the same address. Thread-safe.
class TicketBook {
 public:
  enum class Check { Ok, Unknown, WrongUser, WrongTable, Expired };

  // Empty when the generator fails. An account holds one unused ticket at a time: a new search
  // replaces the promise of the last.
  std::string issue(int64_t userId, const std::string& table, int64_t now, int64_t lifetime);
  // Ok marks the ticket used, which it stays until revoked.
  Check redeem(const std::string& ticket, int64_t userId, const std::string& table, int64_t now);
  // Every ticket of the account for the table is used up.
  void revoke(int64_t userId, const std::string& table);
  // Tickets that nobody has used yet and that are still valid, by table: seats promised.
  std::unordered_map<std::string, int> promised(int64_t now) const;

 private:
  struct Ticket {
    int64_t userId = 0;
    std::string table;
    int64_t expires = 0;
    bool used = false;
  };
  void dropExpired(int64_t now);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Ticket> tickets_;
};

}  // namespace quorvin::server::tables
