#pragma once

#include "server/tables/TableDealer.h"

namespace quorvin::server::tables {

// Roulette at the tables: both wheels (RouletteGametype 0 American, 1 European), the stake is the
// minimum bet, and bots fill a table with one player.
GameRules rouletteGame();

}  // namespace quorvin::server::tables
