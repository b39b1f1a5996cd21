/*
 * Hands out device ids and keeps one push token per id. A subscribe call looks the given id up
 * first and updates that row if it exists; otherwise it inserts a row under a fresh random id.
 * Lookup and write happen under one hold of the database mutex.
 */
#include "server/stores/DeviceRegistry.h"

#include "server/base/Crypto.h"

namespace quorvin::server {

DeviceRegistry::DeviceRegistry(Database& db)
    : db_(db),
      update_(db.prepare("UPDATE devices SET app_id = ?2, token = ?3, debug = ?4, updated_at = ?5 WHERE id = ?1")),
      insert_(db.prepare(
          "INSERT INTO devices (id, app_id, token, debug, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)")),
      select_(db.prepare("SELECT token FROM devices WHERE id = ?1")) {}

std::optional<std::string> DeviceRegistry::subscribe(const std::string& appId, const std::string& device,
                                                     const std::string& token, bool debug, int64_t now) {
  std::lock_guard lock(db_.mutex());
  if (!device.empty()) {
    select_.bind(1, device);
    bool known = select_.step();
    select_.reset();
    if (known) {
      if (!update_.bind(1, device).bind(2, appId).bind(3, token).bind(4, int64_t{debug}).bind(5, now).run()) {
        return std::nullopt;
      }
      return device;
    }
  }
  // Reached for an empty id and for one not in the table. An unknown id is not adopted, so callers
  // must store the returned id instead of the one they sent.
  auto id = crypto::randomHex(16);
  if (!id) return std::nullopt;
  if (!insert_.bind(1, *id).bind(2, appId).bind(3, token).bind(4, int64_t{debug}).bind(5, now).run()) {
    return std::nullopt;
  }
  return id;
}

std::optional<std::string> DeviceRegistry::tokenOf(const std::string& device) {
  std::lock_guard lock(db_.mutex());
  select_.bind(1, device);
  std::optional<std::string> token;
  if (select_.step()) token = select_.text(0);
  select_.reset();
  return token;
}

}  // namespace quorvin::server
