#pragma once

#include "server/stores/AccountStore.h"
#include "server/tables/GameCatalog.h"
#include "server/tables/TableSettings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quorvin::server {

// Known to every copy of the game: good enough for local play and tests only.
inline constexpr const char* kSandboxSocialKey = "quorvin-sandbox-social-key";

struct ServerConfig {
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0: an ephemeral port, see Server::port()
  std::string dataDir;
  std::string assetsDir;
  std::string packsDir;
  // The built-in key is refused on any address but loopback.
  std::string socialKey = kSandboxSocialKey;
  int threads = 1;
  // 0: as many as fit below the process's file descriptor limit.
  size_t maxConnections = 0;
  size_t maxConnectionsPerAddress = 64;
  AccountSettings accounts;
  tables::TableSettings tables;
  tables::GameCatalog tableGames = tables::GameCatalog::standard();
  // Wall-clock seconds since the Unix epoch; tests set their own.
  std::function<int64_t()> clock;
};

}  // namespace quorvin::server
