// The built-in games. Each game's folder adds its rules by its header alone, so that the games land
// without touching each other's lines.
#include "server/tables/GameCatalog.h"

#if __has_include("server/tables/teenpatti/TeenpattiGame.h")
#include "server/tables/teenpatti/TeenpattiGame.h"
#define QUORVIN_TABLES_TEENPATTI 1
#endif
#if __has_include("server/tables/roulette/RouletteGame.h")
#include "server/tables/roulette/RouletteGame.h"
#define QUORVIN_TABLES_ROULETTE 1
#endif
#if __has_include("server/tables/rummy/RummyGame.h")
#include "server/tables/rummy/RummyGame.h"
#define QUORVIN_TABLES_RUMMY 1
#endif

namespace quorvin::server::tables {

GameCatalog GameCatalog::standard() {
  GameCatalog catalog;
#ifdef QUORVIN_TABLES_TEENPATTI
  catalog.add(teenpattiGame());
#endif
#ifdef QUORVIN_TABLES_ROULETTE
  catalog.add(rouletteGame());
#endif
#ifdef QUORVIN_TABLES_RUMMY
  catalog.add(rummyGame());
#endif
  return catalog;
}

}  // namespace quorvin::server::tables
