#pragma once

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvin::server {

// One finished table round as the ledger keeps it.
struct TableRound {
  struct Entry {
    int64_t userId = 0;  // negative for a bot
    int seat = 0;
    int64_t bet = 0;
    int64_t win = 0;
  };
  std::string roundId;
  std::string game;
  int variant = 0;
  int64_t stake = 0;
  int64_t tableId = 0;
  int64_t endedAt = 0;
  std::vector<Entry> entries;
  std::string reveal = {};  // the round's reveal (JSON), answered by GET /rounds/<round_id>
};

// The ledger of the tables: what every account bet and won in every round, so that what a device
// synced can be compared with what its tables paid. A recorded round's stakes leave the journal
// (TableJournalStore) in the same transaction.
class TableLedgerStore {
 public:
  struct Totals {
    int64_t rounds = 0;
    int64_t bets = 0;
    int64_t wins = 0;
  };

  explicit TableLedgerStore(Database& db);

  // What closeInterrupted did.
  struct Recovery {
    int64_t settledRounds = 0;  // results out before the stop: recorded as they stood
    int64_t refunds = 0;        // accounts given back a stake
    int64_t refundedCoins = 0;
  };

  bool record(const TableRound& round);
  Totals totals(int64_t userId);
  std::optional<std::string> reveal(const std::string& roundId);
  // The rounds whose stakes are still in the journal were cut short by a stop: a round whose
  // results were out is recorded as it stood (the devices paid and were paid); every other stake
  // goes back to its account as a server credit, in table_refunds. Run once at start, before any
  // table opens; one transaction.
  std::optional<Recovery> closeInterrupted(int64_t now);

 private:
  // The round and its entries, inside the caller's transaction.
  bool insert(const TableRound& round);

  Database& db_;
  Statement insertRound_;
  Statement insertEntry_;
  Statement insertReveal_;
  Statement reveal_;
  Statement totals_;
  Statement deleteStakes_;
  Statement selectSettled_;
  Statement selectUnsettled_;
  Statement insertRefund_;
  Statement creditRefund_;
  Statement deleteAllStakes_;
};

}  // namespace quorvin::server
