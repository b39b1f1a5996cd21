#pragma once

#include "server/tables/TableJournal.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvin::server::tables {

// The tickets the table search hands out: 32 random bytes (the OS's generator) as hex, each bound
// to one account, one table and an expiry. A ticket admits its account to its table until it is
// revoked (the seat was given up) or, while it has not been used, until it expires; so the reconnects
// of a player who still holds his seat go through on the same address. Every change is in the
// journal before it is answered, and a new book starts from the journal's tickets: one that was in
// use, or not yet expired, when the server stopped waits as an unused ticket for the reconnect
// grace or until its own expiry, whichever is later. Only the tickets' digests are kept.
// Thread-safe.
class TicketBook {
 public:
  enum class Check { Ok, Unknown, WrongUser, WrongTable, Expired };

  TicketBook(TableJournal& journal, int64_t now, int64_t reconnectGrace);

  // Empty when the generator or the journal fails. An account holds one unused ticket at a time:
  // a new search replaces the promise of the last.
  std::string issue(int64_t userId, const std::string& table, int64_t now, int64_t lifetime);
  // Ok marks the ticket used, which it stays until revoked. `resumed` (if given) tells whether the
  // ticket held a seat when the book was started (its first use since).
  Check redeem(const std::string& ticket, int64_t userId, const std::string& table, int64_t now,
               bool* resumed = nullptr);
  // Every ticket of the account for the table is used up.
  void revoke(int64_t userId, const std::string& table);
  // Tickets that nobody has used yet and that are still valid, by table: seats promised.
  std::unordered_map<std::string, int> promised(int64_t now) const;

 private:
  using Ticket = TableJournal::Ticket;
  // Drops the tickets that match, from the journal first.
  template <typename Match>
  void dropWhere(Match match);

  TableJournal& journal_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Ticket> tickets_;  // by digest
  std::unordered_set<std::string> seatedAtStart_;    // digests of the tickets in use at the start
};

}  // namespace quorvin::server::tables
