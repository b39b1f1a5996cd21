#pragma once

#include "server/tables/TableDealer.h"
#include "server/tables/rummy/RummyTable.h"

namespace quorvin::server::tables {

// The Rummy tables: points (variant 0), pool 101 (1) and pool 202 (2). The stake is the point
// value; a pool game's buy-in is 80 points at that value. `timings` gives the turn, declaring,
// result and bot times (a real floor's by default; tests make them short); the rest of it is set
// per table.
GameRules rummyGame(const RummyTable::Config& timings = {});

}  // namespace quorvin::server::tables
