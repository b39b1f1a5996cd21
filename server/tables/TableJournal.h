#pragma once

#include "server/tables/RoundRecord.h"
#include "server/tables/TableDealer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvin::server::tables {

// What the tables write down so that their server, killed and started again, loses no seat and no
// stake: the tables it opened, the tickets it handed out, and the bets and wins of every running
// round. Each call returns once the change is stored. Calls come from the table search's threads
// and from the tables' strands; an implementation serialises them.
class TableJournal {
 public:
  struct Ticket {
    std::string digest;  // SHA-256 of the ticket: the ticket itself takes the seat and is not kept
    int64_t userId = 0;
    std::string table;  // "<game>/<table id>"
    int64_t expires = 0;
    bool used = false;
  };

  virtual ~TableJournal() = default;

  // A new table: its id, unique across restarts; nullopt when it could not be stored.
  virtual std::optional<int64_t> addTable(const std::string& game, int variant, int64_t stake) = 0;
  // What a table id named when it was opened (the id is filled in).
  virtual std::optional<TableInfo> findTable(int64_t tableId) = 0;

  virtual std::vector<Ticket> tickets() = 0;
  virtual bool putTicket(const Ticket& ticket) = 0;
  virtual void dropTicket(const std::string& digest) = 0;

  // An account's bets and wins so far in a running round (the whole of them, not the change).
  virtual void stake(const std::string& roundId, int64_t tableId, const RoundRecord::Entry& entry) = 0;
  // The round's results are out: its bets and wins stand even if the round never ends.
  virtual void settle(const std::string& roundId) = 0;
};

}  // namespace quorvin::server::tables
