/*
 * Connects the table service to the account, ledger and journal stores. tableConfig() hands the
 * tables functions for balances, finished rounds and reveals, plus this object as their journal.
 * While a round runs, its stakes go to the journal; when it ends, its record goes to the ledger.
 * recover() deals with what an earlier process left between the two, so it has to run before the
 * tables open.
 */
#include "server/core/TableAccounts.h"

#include "server/base/ServerLog.h"
#include "server/tables/RoundArchive.h"

namespace quorvin::server {

TableAccounts::TableAccounts(Database& db, const ServerConfig& config)
    : accounts_(db, config.accounts), ledger_(db), journal_(db), clock_(config.clock) {}

// An empty result means the ledger failed, and the server is then not created. Zero counts are a
// normal start and log nothing.
bool TableAccounts::recover() {
  auto recovery = ledger_.closeInterrupted(clock_());
  if (!recovery) {
    serverLog("the ledger could not close the rounds the last stop cut short");
    return false;
  }
  if (recovery->settledRounds > 0 || recovery->refunds > 0) {
    serverLog("rounds cut short by the last stop: %lld recorded as settled, %lld stakes (%lld coins) refunded",
              static_cast<long long>(recovery->settledRounds), static_cast<long long>(recovery->refunds),
              static_cast<long long>(recovery->refundedCoins));
  }
  return true;
}

// The functions and the journal pointer refer to this object, so it must outlive the service built
// from the result.
tables::TableService::Config TableAccounts::tableConfig(const ServerConfig& config) {
  tables::TableService::Config tables;
  tables.settings = config.tables;
  tables.games = config.tableGames;
  tables.clock = config.clock;
  tables.journal = this;
  // No value means the balance could not be read, which differs from a balance of 0.
  tables.balance = [this](int64_t userId) -> std::optional<int64_t> {
    auto balances = accounts_.balances(userId);
    if (!balances) return std::nullopt;
    return balances->coins;
  };
  tables.ledger = [this](const tables::RoundRecord& record) {
    // Filled by position, so the order must match TableRound's fields. The empty braces are the
    // entries, added below.
    TableRound round{record.roundId,
                     record.table.game,
                     record.table.variant,
                     record.table.stake,
                     record.table.tableId,
                     clock_(),
                     {},
                     tables::revealJson(record)};
    for (const auto& entry : record.entries) round.entries.push_back({entry.userId, entry.seat, entry.bet, entry.win});
    // A failed write is logged and not reported back to the tables.
    if (!ledger_.record(round)) serverLog("the ledger could not store round %s", record.roundId.c_str());
  };
  tables.reveal = [this](const std::string& roundId) { return ledger_.reveal(roundId); };
  return tables;
}

std::optional<int64_t> TableAccounts::addTable(const std::string& game, int variant, int64_t stake) {
  return journal_.addTable({game, variant, stake}, clock_());
}

std::optional<tables::TableInfo> TableAccounts::findTable(int64_t tableId) {
  auto table = journal_.findTable(tableId);
  if (!table) return std::nullopt;
  return tables::TableInfo{table->game, table->variant, table->stake, tableId};
}

std::vector<TableAccounts::Ticket> TableAccounts::tickets() {
  std::vector<Ticket> tickets;
  for (auto& t : journal_.tickets())
    tickets.push_back({std::move(t.digest), t.userId, std::move(t.table), t.expires, t.used});
  return tickets;
}

bool TableAccounts::putTicket(const Ticket& t) {
  return journal_.putTicket({t.digest, t.userId, t.table, t.expires, t.used});
}

void TableAccounts::dropTicket(const std::string& digest) {
  journal_.dropTicket(digest);
}

// The table gets no result from this call: a stake that could not be stored is logged and the call
// returns normally.
void TableAccounts::stake(const std::string& roundId, int64_t tableId, const tables::RoundRecord::Entry& entry) {
  if (!journal_.stake({roundId, entry.userId, tableId, entry.seat, entry.bet, entry.win})) {
    serverLog("the journal could not store a stake of round %s", roundId.c_str());
  }
}

void TableAccounts::settle(const std::string& roundId) {
  if (!journal_.settle(roundId)) serverLog("the journal could not mark round %s settled", roundId.c_str());
}

}  // namespace quorvin::server
