#pragma once

#include "server/db/Database.h"

#include <cstdint>

namespace com::quorvinlabs {
class LogPacket;
}

namespace quorvin::server {

// Keeps every analytics batch with its events; an event's arguments as a JSON array of [name, value].
class AnalyticsStore {
 public:
  explicit AnalyticsStore(Database& db);

  bool store(const com::quorvinlabs::LogPacket& packet, int64_t clientTime, int64_t now);
  int64_t eventCount();

 private:
  Database& db_;
  Statement insertBatch_;
  Statement insertEvent_;
  Statement countEvents_;
};

}  // namespace quorvin::server
