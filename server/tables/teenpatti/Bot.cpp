#include "server/tables/teenpatti/Bot.h"

#include <algorithm>
#include <cmath>

#include "server/tables/teenpatti/HandStrength.h"

namespace quorvin::server::teenpatti {

using com::quorvinlabs::TeenpattiPacket;

namespace {

TeenpattiPacket command(TeenpattiPacket::Command c, uint64_t bet = 0) {
  TeenpattiPacket p;
  p.set_command(c);
  if (bet) p.set_bet(bet);
  return p;
}

bool chance(std::mt19937_64& random, double p) { return std::bernoulli_distribution(p)(random); }

}  // namespace

double Bot::thinkSeconds(std::mt19937_64& random) { return std::uniform_real_distribution<double>(1.0, 3.5)(random); }

std::vector<TeenpattiPacket> Bot::decide(const Round& round, int seat, std::mt19937_64& random) {
  const std::optional<Hand> hand = round.hand(seat);
  if (!hand || !round.isPlaying(seat)) return {};
  const int hukamRank = round.hukam() ? round.hukam()->rank() : 0;
  const double strength = HandStrength::of(round.evaluator(), hukamRank, *hand);

  if (round.isAskedForSideshow(seat)) {
    return {command(strength > 0.5 ? TeenpattiPacket::SIDESHOW_ACCEPT : TeenpattiPacket::SIDESHOW_DECLINE)};
  }
  if (!round.isTurn(seat)) return {};

  const uint64_t stake = round.stake(), chips = round.chips(seat);
  const double pressure = static_cast<double>(stake) / static_cast<double>(round.rules().boot);
  std::vector<TeenpattiPacket> plays;
  if (!round.hasSeen(seat)) {
    // Blind while it is cheap; otherwise look first.
    if (pressure <= 4 && chance(random, 0.6)) {
      const uint64_t lowest = round.lowestChaal(seat);
      if (chips <= lowest) return {command(TeenpattiPacket::ALL_IN, chips)};
      return {command(TeenpattiPacket::BET, lowest)};
    }
    plays.push_back(command(TeenpattiPacket::SEEN));
  }
  // Seen from here on; the round's limits are those of a seen player.
  const uint64_t lowest = 2 * stake, highest = 4 * stake, showCost = std::min(2 * stake, chips);
  const double foldBelow =
      std::min(0.85, 0.2 + 0.12 * std::log2(std::max(1.0, pressure))) + std::uniform_real_distribution<double>(-0.05, 0.05)(random);
  if (round.showAllowed() && (strength > 0.7 || (strength > 0.5 && chance(random, 0.3)))) {
    plays.push_back(command(TeenpattiPacket::SHOW, showCost));
  } else if (strength < foldBelow) {
    plays.push_back(command(TeenpattiPacket::FOLD));
  } else if (chips < lowest || (chips <= highest && strength > 0.9)) {
    plays.push_back(strength > 0.6 ? command(TeenpattiPacket::ALL_IN, chips) : command(TeenpattiPacket::FOLD));
  } else if (round.sideshowAllowed() && strength < 0.75 && chance(random, 0.3)) {
    plays.push_back(command(TeenpattiPacket::SIDESHOW, showCost));
  } else {
    const uint64_t amount = strength > 0.85 && chance(random, 0.5) ? std::min(highest, chips) : lowest;
    plays.push_back(command(amount == chips ? TeenpattiPacket::ALL_IN : TeenpattiPacket::BET, amount));
  }
  return plays;
}

}  // namespace quorvin::server::teenpatti
