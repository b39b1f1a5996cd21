/*
 * Looks a game up by exact name, giving null or a pointer into the catalogue's map.
 */
#include "server/tables/GameCatalog.h"

namespace quorvin::server::tables {

const GameRules* GameCatalog::find(const std::string& name) const {
  auto found = games_.find(name);
  return found == games_.end() ? nullptr : &found->second;
}

}  // namespace quorvin::server::tables
