#pragma once

#include <random>
#include <vector>

#include "com/quorvinlabs/messages.pb.h"
#include "server/tables/teenpatti/Round.h"

namespace quorvin::server::teenpatti {

// A bot's play at a Teen Patti table, by the rules in docs/teenpatti.md: blind while the stake is
// low, then it looks and plays its hand's strength (fold weak hands against raises, call middling
// ones, raise, show and sideshow strong ones), and accepts a sideshow with a better-than-middling
// hand. Every decision is one the round accepts.
class Bot {
 public:
  Bot() = delete;

  // What the bot at `seat` sends now: nothing unless it is his turn or a sideshow is asked of him;
  // a look at his cards comes first when he decides to see.
  static std::vector<com::quorvinlabs::TeenpattiPacket> decide(const Round& round, int seat, std::mt19937_64& random);
  // How long a bot thinks before it acts.
  static double thinkSeconds(std::mt19937_64& random);
};

}  // namespace quorvin::server::teenpatti
