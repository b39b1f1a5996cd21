#pragma once

#include "bench/load/LoadStats.h"
#include "bench/load/Player.h"
#include "bench/load/RoulettePlayer.h"

#include <boost/asio/io_context.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvin::load {

// A floor of scripted players against a running quorvin-server on loopback: they sit down at the
// tables asked for, play for the run's length, leave at the end of their round, and are reconciled
// with the server's database. The summary goes to standard output; the result says whether every
// criterion held.
class LoadRun {
 public:
  struct Options {
    uint16_t port = 0;
    int serverPid = 0;     // its memory is sampled; 0: not sampled
    std::string database;  // the server's SQLite file, read at the end
    int clients = 1000;
    int tables = 200;
    double seconds = 600;
    double thinkSeconds = 1.0;   // a player's mean think time before a move
    double chatSeconds = 5;      // his mean time between numbered chat lines
    double drainSeconds = 180;   // the longest wait for a round to end after the run
    int64_t topUp = 90000;       // coins each account buys before it sits down
    double latencyLimitMs = 20;  // p99 action-to-broadcast; 0: reported, not judged
    double memoryGrowthLimit = 0.05;
    uint64_t seed = 1;
  };

  explicit LoadRun(Options options);
  ~LoadRun();

  // Runs the whole floor; true when every criterion held.
  bool run();

 private:
  Seating seatingOf(int table) const;
  std::unique_ptr<Player> makePlayer(int index);
  bool seatEveryone();
  void playFor(double seconds);
  void drainEveryone();
  int64_t chatTailsMissing() const;
  int64_t residentKiB() const;
  bool memoryFlat() const;

  Options options_;
  LoadStats stats_;
  boost::asio::io_context io_;
  std::map<int, std::shared_ptr<RouletteBoard>> boards_;  // by table
  std::vector<std::unique_ptr<Player>> players_;
  struct Sample {
    double seconds;
    int64_t kib;
  };
  std::vector<Sample> memory_;
};

}  // namespace quorvin::load
