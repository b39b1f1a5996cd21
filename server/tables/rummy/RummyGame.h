#pragma once

#include "server/tables/TableDealer.h"

namespace quorvin::server::tables {

// The Rummy tables: points (variant 0), pool 101 (1) and pool 202 (2). The stake is the point
// value; a pool game's buy-in is 80 points at that value.
GameRules rummyGame();

}  // namespace quorvin::server::tables
