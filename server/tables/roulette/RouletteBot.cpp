/*
 * Answers the opening of a betting phase with one packet and other messages with nothing. The
 * minimum comes from the NEW_ROUND packet, the bot's chips and the wheel's variant from the
 * DealerContext, and chooseBotBets does the choosing.
 */
#include "server/tables/roulette/RouletteBot.h"

#include "server/tables/roulette/BotBets.h"

namespace quorvin::server::roulette {

using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RoulettePacket;

RouletteBot::RouletteBot(uint64_t seed) : random_(seed) {}

std::optional<MessagePacket> RouletteBot::react(int seat, const MessagePacket& received,
                                                const tables::DealerContext& table) {
  // Protobuf hands out a default instance for an unset field, so the reference can be taken before
  // has_roulette is asked.
  const RoulettePacket& round = received.roulette();
  if (!received.has_roulette() || round.command() != RoulettePacket::NEW_ROUND ||
      round.state() != RoulettePacket::STATE_BETS) {
    return std::nullopt;
  }
  const tables::SeatInfo* info = table.seat(seat);
  if (!info) return std::nullopt;
  const ::roulette::Variant variant = table.table().variant == com::quorvinlabs::ROULETTE_AMERICAN
                                          ? ::roulette::Variant::American
                                          : ::roulette::Variant::European;
  MessagePacket answer;
  RoulettePacket* bets = answer.mutable_roulette();
  const auto chosen = chooseBotBets(variant, static_cast<int64_t>(round.min_bet()), info->chips, random_);
  if (chosen.empty()) {
    // RouletteDealer marks a bot done after its BET; with no bets to send, the bot has to say so
    // itself, or the table would wait out the betting time.
    bets->set_command(RoulettePacket::BET_DONE);
    return answer;
  }
  bets->set_command(RoulettePacket::BET);
  for (const auto& [spot, amount] : chosen) {
    RoulettePacket::SpotBet* bet = bets->add_bet();
    bet->set_spot(spot);
    bet->set_amount(amount);
  }
  return answer;
}

}  // namespace quorvin::server::roulette
