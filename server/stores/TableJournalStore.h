#pragma once

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvin::server {

// The tables' side of the database that a restart reads: the tables opened, the table search's
// tickets (by digest) and the running rounds' stakes. The ledger (TableLedgerStore) closes the
// stakes of every round it records, and at start those of the rounds a stop cut short.
class TableJournalStore {
 public:
  struct OpenedTable {
    std::string game;
    int variant = 0;
    int64_t stake = 0;
  };
  struct Ticket {
    std::string digest;
    int64_t userId = 0;
    std::string table;
    int64_t expires = 0;
    bool used = false;
  };
  struct Stake {
    std::string roundId;
    int64_t userId = 0;
    int64_t tableId = 0;
    int seat = 0;
    int64_t bet = 0;
    int64_t win = 0;
  };

  explicit TableJournalStore(Database& db);

  std::optional<int64_t> addTable(const OpenedTable& table, int64_t now);
  std::optional<OpenedTable> findTable(int64_t tableId);

  std::vector<Ticket> tickets();
  bool putTicket(const Ticket& ticket);
  bool dropTicket(const std::string& digest);

  // The stake's bets and wins replace what the round held for the account.
  bool stake(const Stake& stake);
  bool settle(const std::string& roundId);

 private:
  Database& db_;
  Statement insertTable_;
  Statement selectTable_;
  Statement selectTickets_;
  Statement upsertTicket_;
  Statement deleteTicket_;
  Statement upsertStake_;
  Statement settleRound_;
};

}  // namespace quorvin::server
