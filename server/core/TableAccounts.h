#pragma once

#include "server/core/ServerConfig.h"
#include "server/db/Database.h"
#include "server/stores/AccountStore.h"
#include "server/stores/TableLedgerStore.h"
#include "server/tables/TableService.h"

namespace quorvin::server {

// Where the tables of this process meet the accounts: the confirmed balance read at seating and
// the ledger of every finished round. The tables see only the two functions of their
// configuration, so a table server in another process would give its own.
class TableAccounts {
 public:
  TableAccounts(Database& db, const ServerConfig& config);

  tables::TableService::Config tableConfig(const ServerConfig& config);
  TableLedgerStore& ledger() { return ledger_; }

 private:
  AccountStore accounts_;
  TableLedgerStore ledger_;
  std::function<int64_t()> clock_;
};

}  // namespace quorvin::server
