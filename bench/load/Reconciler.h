#pragma once

#include "bench/load/Player.h"

#include <string>
#include <vector>

namespace quorvin::load {

// The end of the run, account by account: the device's wallet sync of what the packets moved, then
// the server's database (opened read-only) against it: the account's coins must be its start plus
// that net, and the tables' ledger of the account (wins less bets) must be that net too. Every
// round of the pot games (Teen Patti, Rummy on points) must pay out what went in.
class Reconciler {
 public:
  struct Outcome {
    size_t accounts = 0;
    size_t reconciled = 0;
    std::vector<std::string> failures;  // one line per account that does not add up
  };

  Reconciler(uint16_t port, std::string databasePath) : port_(port), databasePath_(std::move(databasePath)) {}

  Outcome reconcile(const std::vector<const Player*>& players) const;

 private:
  // The wallet sync the game sends when its player leaves a table.
  bool sync(const Player::Wallet& wallet) const;

  uint16_t port_;
  std::string databasePath_;
};

}  // namespace quorvin::load
