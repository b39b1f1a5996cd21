#include "server/tables/TicketBook.h"

#include "server/base/Crypto.h"


namespace quorvin::server::tables {

std::string TicketBook::issue(int64_t userId, const std::string& table, int64_t now, int64_t lifetime) {
  auto ticket = crypto::randomHex(32);
  if (!ticket) return {};
  std::lock_guard lock(mutex_);
  dropExpired(now);
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    const Ticket& t = it->second;
    it = !t.used && t.userId == userId ? tickets_.erase(it) : std::next(it);
  }
  tickets_[*ticket] = Ticket{userId, table, now + lifetime, false};
  return *ticket;
}

TicketBook::Check TicketBook::redeem(const std::string& ticket, int64_t userId, const std::string& table, int64_t now) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  if (found == tickets_.end()) return Check::Unknown;
  Ticket& t = found->second;
  if (t.userId != userId) return Check::WrongUser;
  if (t.table != table) return Check::WrongTable;
  if (!t.used && now > t.expires) {
    tickets_.erase(found);
    return Check::Expired;
  }
  t.used = true;
  return Check::Ok;
}

void TicketBook::revoke(int64_t userId, const std::string& table) {
  std::lock_guard lock(mutex_);
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    it = it->second.userId == userId && it->second.table == table ? tickets_.erase(it) : std::next(it);
  }
}

std::unordered_map<std::string, int> TicketBook::promised(int64_t now) const {
  std::lock_guard lock(mutex_);
  std::unordered_map<std::string, int> seats;
  for (const auto& [key, t] : tickets_) {
    if (!t.used && now <= t.expires) ++seats[t.table];
  }
  return seats;
}

void TicketBook::dropExpired(int64_t now) {
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    it = !it->second.used && now > it->second.expires ? tickets_.erase(it) : std::next(it);
  }
}

}  // namespace quorvin::server::tables
