#pragma once

#include <random>

#include "server/tables/TableDealer.h"
#include "server/tables/teenpatti/Bot.h"

namespace quorvin::server::teenpatti {

// A bot seat of a Teen Patti table: it follows the packets its seat is sent to know its cards, the
// stake and whose turn it is, and answers with Bot's decision.
class TeenpattiBot : public tables::BotStrategy {
 public:
  TeenpattiBot() : random_(std::random_device{}()) {}
  explicit TeenpattiBot(uint64_t seed) : random_(seed) {}

  std::optional<tables::MessagePacket> react(int seat, const tables::MessagePacket& received,
                                             const tables::DealerContext& table) override;

  const Bot::View& view() const { return view_; }

 private:
  void follow(int seat, const com::quorvinlabs::TeenpattiPacket& packet, const tables::DealerContext& table);

  Bot::View view_;
  std::mt19937_64 random_;
};

}  // namespace quorvin::server::teenpatti
