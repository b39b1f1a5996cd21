#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvin::server {

// Counts the open connections, in all and per peer address, so that the server stays below its
// file descriptor limit and one address cannot take every connection.
class ConnectionLimiter : public std::enable_shared_from_this<ConnectionLimiter> {
 public:
  ConnectionLimiter(size_t maxTotal, size_t maxPerAddress) : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

  // A connection's place, given back when it is destroyed.
  class Slot {
   public:
    Slot(std::shared_ptr<ConnectionLimiter> owner, std::string address)
        : owner_(std::move(owner)), address_(std::move(address)) {}
    ~Slot();
    Slot(Slot&&) = default;
    Slot& operator=(Slot&&) = default;

   private:
    std::shared_ptr<ConnectionLimiter> owner_;
    std::string address_;
  };

  bool full() const;
  size_t open() const;
  // Nothing when the address already holds its share (or the server is full).
  std::optional<Slot> admit(const std::string& address);
  size_t maxTotal() const { return maxTotal_; }
  size_t maxPerAddress() const { return maxPerAddress_; }

 private:
  void release(const std::string& address);

  const size_t maxTotal_;
  const size_t maxPerAddress_;
  mutable std::mutex mutex_;
  size_t total_ = 0;
  std::unordered_map<std::string, size_t> perAddress_;
};

}  // namespace quorvin::server
