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
  std::string reveal;  // the round's reveal (JSON), answered by GET /rounds/<round_id>
};

// The ledger of the tables: what every account bet and won in every round, so that what a device
// synced can be compared with what its tables paid.
class TableLedgerStore {
 public:
  struct Totals {
    int64_t rounds = 0;
    int64_t bets = 0;
    int64_t wins = 0;
  };

  explicit TableLedgerStore(Database& db);

  bool record(const TableRound& round);
  Totals totals(int64_t userId);
  std::optional<std::string> reveal(const std::string& roundId);

 private:
  Database& db_;
  Statement insertRound_;
  Statement insertEntry_;
  Statement insertReveal_;
  Statement reveal_;
  Statement totals_;
};

}  // namespace quorvin::server
