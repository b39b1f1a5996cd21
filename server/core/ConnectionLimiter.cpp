/*
 * Keeps both connection counts under one mutex: admit raises them and hands out a Slot, whose
 * destruction lowers them. A Slot shares ownership of the limiter, so the limiter outlives it.
 */
#include "server/core/ConnectionLimiter.h"

namespace quorvin::server {

ConnectionLimiter::Slot::~Slot() {
  // A moved-from slot has a null owner and releases nothing.
  if (owner_) owner_->release(address_);
}

bool ConnectionLimiter::full() const {
  std::lock_guard lock(mutex_);
  return total_ >= maxTotal_;
}

size_t ConnectionLimiter::open() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::optional<ConnectionLimiter::Slot> ConnectionLimiter::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  size_t& fromAddress = perAddress_[address];
  if (total_ >= maxTotal_ || fromAddress >= maxPerAddress_) {
    // Drops the zero entry the lookup just created.
    if (fromAddress == 0) perAddress_.erase(address);
    return std::nullopt;
  }
  ++fromAddress;
  ++total_;
  return Slot(shared_from_this(), address);
}

void ConnectionLimiter::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  auto entry = perAddress_.find(address);
  if (entry != perAddress_.end() && --entry->second == 0) perAddress_.erase(entry);
}

}  // namespace quorvin::server
