#pragma once

#include "server/tables/TableDealer.h"

namespace quorvin::server::tables {

// The Teen Patti tables: eight variants, the boot as the table's stake, a dealer and bots that
// play by docs/teenpatti.md.
GameRules teenpattiGame();

}  // namespace quorvin::server::tables
