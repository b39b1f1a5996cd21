#pragma once

#include <optional>
#include <random>

#include "server/tables/TableDealer.h"

namespace quorvin::server::roulette {

// A bot at a roulette table: when betting opens it places a few varied bets within its balance
// (chooseBotBets), which also ends its betting; with too little to bet it says it is done.
class RouletteBot : public tables::BotStrategy {
 public:
  explicit RouletteBot(uint64_t seed = std::random_device{}());
  std::optional<tables::MessagePacket> react(int seat, const tables::MessagePacket& received,
                                             const tables::DealerContext& table) override;

 private:
  std::mt19937_64 random_;
};

}  // namespace quorvin::server::roulette
