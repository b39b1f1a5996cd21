#pragma once

#include "server/api/FormFields.h"
#include "server/api/Reply.h"
#include "server/stores/AccountStore.h"
#include "server/tables/TableDirectory.h"

#include <string_view>

namespace quorvin::server {

struct RequestInfo;

// GET /master/findtable?game=&version=&uid=&secret=[&variant=][&<stake key>=]: a seat at a table of
// that game, variant and stake for the account the secret proves, as {"url": "ws://.../tables/
// <game>/<table>/<ticket>"}. The stake comes from the first of "boot", "pv", "buyin", "min_bet"
// and "amount" present. 401 for a missing or wrong secret, 404 for an unknown account or game.
Reply findTable(const FormFields& query, const RequestInfo& request, AccountStore& accounts,
                tables::TableDirectory* tables);

// GET /rounds/<round_id>: a finished round's seed and deal.
Reply revealRound(std::string_view roundId, tables::TableDirectory* tables);

}  // namespace quorvin::server
