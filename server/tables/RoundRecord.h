#pragma once

#include "server/tables/TableDealer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::server::tables {

// A finished round: what it revealed (the seed and everything drawn from it) and what each
// account bet and won, for the round's reveal and the ledger.
struct RoundRecord {
  struct Entry {
    int64_t userId = 0;  // negative for a bot
    int seat = 0;
    int64_t bet = 0;
    int64_t win = 0;
  };
  TableInfo table;
  std::string roundId;  // hex SHA-256 of the seed
  std::string seedHex;
  std::vector<std::pair<uint64_t, uint64_t>> draws;  // (n, result) of every draw, in order
  std::string deal;
  std::vector<Entry> entries;
};

}  // namespace quorvin::server::tables
