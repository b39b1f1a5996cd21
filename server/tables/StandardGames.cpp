// The table games this server deals.
#include "server/tables/GameCatalog.h"
#include "server/tables/roulette/RouletteGame.h"
#include "server/tables/rummy/RummyGame.h"
#include "server/tables/teenpatti/TeenpattiGame.h"

namespace quorvin::server::tables {

// Builds a fresh catalogue from three game factories; add overwrites by name, so of two games
// sharing a name the later would stay.
GameCatalog GameCatalog::standard() {
  GameCatalog catalog;
  catalog.add(teenpattiGame());
  catalog.add(rouletteGame());
  catalog.add(rummyGame());
  return catalog;
}

}  // namespace quorvin::server::tables
