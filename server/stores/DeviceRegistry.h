#pragma once

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvin::server {

// Push subscriptions: a device id issued once per device and the latest push token for it.
class DeviceRegistry {
 public:
  explicit DeviceRegistry(Database& db);

  // Keeps the token under the given device id when it is one we issued, or under a newly issued id
  // otherwise. Returns the device id to hand back, or nullopt when storage fails.
  std::optional<std::string> subscribe(const std::string& appId, const std::string& device, const std::string& token,
                                       bool debug, int64_t now);
  std::optional<std::string> tokenOf(const std::string& device);

 private:
  Database& db_;
  Statement update_;
  Statement insert_;
  Statement select_;
};

}  // namespace quorvin::server
