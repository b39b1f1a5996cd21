#pragma once

#include "server/core/ServerConfig.h"
#include "server/db/Database.h"
#include "server/stores/AccountStore.h"
#include "server/stores/TableJournalStore.h"
#include "server/stores/TableLedgerStore.h"
#include "server/tables/TableJournal.h"
#include "server/tables/TableService.h"

namespace quorvin::server {

// Where the tables of this process meet the accounts: the confirmed balance read at seating, the
// ledger of every finished round, and the journal that lets the tables outlive a restart. The
// tables see only their configuration's functions and the journal interface, so a table server
// in another process would give its own.
class TableAccounts final : public tables::TableJournal {
 public:
  TableAccounts(Database& db, const ServerConfig& config);

  // Closes the rounds a stop cut short (TableLedgerStore::closeInterrupted); before the tables open.
  bool recover();
  tables::TableService::Config tableConfig(const ServerConfig& config);
  TableLedgerStore& ledger() { return ledger_; }

  // tables::TableJournal.
  std::optional<int64_t> addTable(const std::string& game, int variant, int64_t stake) override;
  std::optional<tables::TableInfo> findTable(int64_t tableId) override;
  std::vector<Ticket> tickets() override;
  bool putTicket(const Ticket& ticket) override;
  void dropTicket(const std::string& digest) override;
  void stake(const std::string& roundId, int64_t tableId, const tables::RoundRecord::Entry& entry) override;
  void settle(const std::string& roundId) override;

 private:
  AccountStore accounts_;
  TableLedgerStore ledger_;
  TableJournalStore journal_;
  std::function<int64_t()> clock_;
};

}  // namespace quorvin::server
