#pragma once

#include "server/stores/AccountStore.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quorvin::server {

struct ServerConfig {
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0: an ephemeral port, see Server::port()
  std::string dataDir;
  std::string assetsDir;
  std::string packsDir;
  std::string socialKey = "quorvin-sandbox-social-key";
  int threads = 1;
  AccountSettings accounts;
  // Wall-clock seconds since the Unix epoch; tests set their own.
  std::function<int64_t()> clock;
};

}  // namespace quorvin::server
