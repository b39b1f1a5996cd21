/*
 * Picks a bot's next packet from a snapshot of its seat. viewOf copies that snapshot out of a
 * Round, and decide turns it into at most one packet. Nothing is kept between calls: the dice come
 * from the caller's generator, and a bot that looks at its cards is simply asked again with seen
 * set.
 */
#include "server/tables/teenpatti/Bot.h"

#include <algorithm>
#include <cmath>

#include "server/tables/teenpatti/HandStrength.h"
#include "server/tables/teenpatti/Round.h"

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

Bot::View Bot::viewOf(const Round& round, int seat) {
  View view;
  view.variant = round.rules().variant;
  view.hukamRank = round.hukam() ? round.hukam()->rank() : 0;
  view.hand = round.hand(seat);
  view.playing = round.isPlaying(seat);
  view.seen = round.hasSeen(seat);
  view.turn = round.isTurn(seat);
  view.askedForSideshow = round.isAskedForSideshow(seat);
  view.showAllowed = round.showAllowed();
  view.sideshowAllowed = round.sideshowAllowed();
  view.stake = round.stake();
  view.boot = round.rules().boot;
  view.chips = round.chips(seat);
  return view;
}

std::optional<TeenpattiPacket> Bot::decide(const View& view, std::mt19937_64& random) {
  if (!view.hand || !view.playing || (!view.turn && !view.askedForSideshow)) return std::nullopt;
  const double strength = HandStrength::of(HandEvaluator(view.variant, view.hukamRank), view.hukamRank, *view.hand);
  if (view.askedForSideshow) {
    return command(strength > 0.5 ? TeenpattiPacket::SIDESHOW_ACCEPT : TeenpattiPacket::SIDESHOW_DECLINE);
  }

  const uint64_t stake = view.stake, chips = view.chips;
  // Pressure is the stake counted in boots: 80 over a boot of 10 is 8. The max keeps a boot of 0
  // from dividing by zero.
  const double pressure = static_cast<double>(stake) / static_cast<double>(std::max<uint64_t>(view.boot, 1));
  if (!view.seen) {
    // Blind while it is cheap; otherwise look first.
    if (pressure <= 4 && chance(random, 0.6)) {
      return chips <= stake ? command(TeenpattiPacket::ALL_IN, chips) : command(TeenpattiPacket::BET, stake);
    }
    return command(TeenpattiPacket::SEEN);
  }
  const uint64_t lowest = 2 * stake, highest = 4 * stake, showCost = std::min(2 * stake, chips);
  // The bar for folding rises by 0.12 with each doubling of the pressure: 0.2 at 1, 0.44 at 4,
  // capped at 0.85, then shifted by up to 0.05 either way.
  const double foldBelow = std::min(0.85, 0.2 + 0.12 * std::log2(std::max(1.0, pressure))) +
                           std::uniform_real_distribution<double>(-0.05, 0.05)(random);
  if (view.showAllowed && (strength > 0.7 || (strength > 0.5 && chance(random, 0.3)))) {
    return command(TeenpattiPacket::SHOW, showCost);
  }
  if (strength < foldBelow) return command(TeenpattiPacket::FOLD);
  // A stack below the lowest chaal can go in only whole. A very strong hand also goes in whole,
  // but only within the highest chaal, as Round refuses an all-in above it.
  if (chips < lowest || (chips <= highest && strength > 0.9)) {
    return strength > 0.6 ? command(TeenpattiPacket::ALL_IN, chips) : command(TeenpattiPacket::FOLD);
  }
  if (view.sideshowAllowed && strength < 0.75 && chance(random, 0.3)) {
    return command(TeenpattiPacket::SIDESHOW, showCost);
  }
  const uint64_t amount = strength > 0.85 && chance(random, 0.5) ? std::min(highest, chips) : lowest;
  return command(amount == chips ? TeenpattiPacket::ALL_IN : TeenpattiPacket::BET, amount);
}

}  // namespace quorvin::server::teenpatti
