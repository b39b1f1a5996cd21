/*
 * Issues, redeems and revokes table tickets, keeping a map in memory and the journal in step, with
 * one mutex around the calls. The constructor loads what the journal still holds, issue adds a
 * ticket, redeem turns it used and revoke removes it. A ticket is keyed by its SHA-256 digest, so
 * the plain text passes through here just as issue's result and redeem's argument.
 */
#include "server/tables/TicketBook.h"

#include "server/base/Crypto.h"

#include <algorithm>

namespace quorvin::server::tables {

TicketBook::TicketBook(TableJournal& journal, int64_t now, int64_t reconnectGrace) : journal_(journal) {
  for (Ticket& ticket : journal_.tickets()) {
    if (!ticket.used && now > ticket.expires) {
      journal_.dropTicket(ticket.digest);
      continue;
    }
    // The seat went with the server: the ticket's player has the grace to come back to the table.
    if (ticket.used) seatedAtStart_.insert(ticket.digest);
    ticket.used = false;
    // A ticket expiring at 1000, when the book starts at 980 with a grace of 60, now lasts until
    // 1040.
    ticket.expires = std::max(ticket.expires, now + reconnectGrace);
    if (journal_.putTicket(ticket)) tickets_.emplace(ticket.digest, ticket);
  }
}

// The caller must hold the mutex. erase returns the next element, so the iterator is advanced by
// hand only when nothing was dropped.
template <typename Match>
void TicketBook::dropWhere(Match match) {
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    if (!match(it->second)) {
      ++it;
      continue;
    }
    journal_.dropTicket(it->first);
    seatedAtStart_.erase(it->first);
    it = tickets_.erase(it);
  }
}

std::string TicketBook::issue(int64_t userId, const std::string& table, int64_t now, int64_t lifetime) {
  auto ticket = crypto::randomHex(32);
  if (!ticket) return {};
  std::lock_guard lock(mutex_);
  // Runs before the new ticket is added, which would itself match as unused and be dropped.
  dropWhere([&](const Ticket& t) { return !t.used && (t.userId == userId || now > t.expires); });
  Ticket entry{crypto::sha256(*ticket), userId, table, now + lifetime, false};
  if (!journal_.putTicket(entry)) return {};
  tickets_.emplace(entry.digest, entry);
  return *ticket;
}

TicketBook::Check TicketBook::redeem(const std::string& ticket, int64_t userId, const std::string& table, int64_t now,
                                     bool* resumed) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(crypto::sha256(ticket));
  if (found == tickets_.end()) return Check::Unknown;
  Ticket& t = found->second;
  if (t.userId != userId) return Check::WrongUser;
  if (t.table != table) return Check::WrongTable;
  // Reconnects end here: a used ticket is not checked for expiry, and resumed stays as the caller
  // set it.
  if (t.used) return Check::Ok;
  if (now > t.expires) {
    journal_.dropTicket(found->first);
    seatedAtStart_.erase(found->first);
    tickets_.erase(found);
    return Check::Expired;
  }
  t.used = true;
  // erase counts what it removed, so this is true once for each ticket seated at the start.
  if (resumed) *resumed = seatedAtStart_.erase(found->first) > 0;
  journal_.putTicket(t);  // a failure is logged; a restart gives every kept ticket the grace anyway
  return Check::Ok;
}

void TicketBook::revoke(int64_t userId, const std::string& table) {
  std::lock_guard lock(mutex_);
  dropWhere([&](const Ticket& t) { return t.userId == userId && t.table == table; });
}

std::unordered_map<std::string, int> TicketBook::promised(int64_t now) const {
  std::lock_guard lock(mutex_);
  std::unordered_map<std::string, int> seats;
  for (const auto& [digest, t] : tickets_) {
    if (!t.used && now <= t.expires) ++seats[t.table];
  }
  return seats;
}

}  // namespace quorvin::server::tables
