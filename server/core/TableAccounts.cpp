#include "server/core/TableAccounts.h"

#include "server/base/ServerLog.h"
#include "server/tables/RoundArchive.h"

namespace quorvin::server {

TableAccounts::TableAccounts(Database& db, const ServerConfig& config)
    : accounts_(db, config.accounts), ledger_(db), clock_(config.clock) {}

tables::TableService::Config TableAccounts::tableConfig(const ServerConfig& config) {
  tables::TableService::Config tables;
  tables.settings = config.tables;
  tables.games = config.tableGames;
  tables.clock = config.clock;
  tables.balance = [this](int64_t userId) -> std::optional<int64_t> {
    auto balances = accounts_.balances(userId);
    if (!balances) return std::nullopt;
    return balances->coins;
  };
  tables.ledger = [this](const tables::RoundRecord& record) {
    TableRound round{record.roundId,
                     record.table.game,
                     record.table.variant,
                     record.table.stake,
                     record.table.tableId,
                     clock_(),
                     {},
                     tables::revealJson(record)};
    for (const auto& entry : record.entries) round.entries.push_back({entry.userId, entry.seat, entry.bet, entry.win});
    if (!ledger_.record(round)) serverLog("the ledger could not store round %s", record.roundId.c_str());
  };
  tables.reveal = [this](const std::string& roundId) { return ledger_.reveal(roundId); };
  return tables;
}

}  // namespace quorvin::server
