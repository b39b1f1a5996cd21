#pragma once

#include <optional>
#include <random>

#include "com/quorvinlabs/messages.pb.h"
#include "server/tables/teenpatti/Card.h"
#include "server/tables/teenpatti/HandEvaluator.h"

namespace quorvin::server::teenpatti {

class Round;

// A bot's play at a Teen Patti table, by the rules in docs/teenpatti.md: blind while the stake is
// low, then it looks and plays its hand's strength (fold weak hands against raises, call middling
// ones, raise, show and sideshow strong ones), and accepts a sideshow with a better-than-middling
// hand. It decides from what its seat knows; every decision is one the round accepts.
class Bot {
 public:
  // What the bot's seat knows at a moment of the round.
  struct View {
    Variant variant = Variant::Classic;
    int hukamRank = 0;
    std::optional<Hand> hand;  // its cards, once dealt
    bool playing = false;
    bool seen = false;
    bool turn = false;             // its turn to bet
    bool askedForSideshow = false;  // a sideshow asked of it waits for its answer
    bool showAllowed = false;
    bool sideshowAllowed = false;
    uint64_t stake = 0;
    uint64_t boot = 1;
    uint64_t chips = 0;  // what it still holds
  };

  Bot() = delete;

  // The bot's next packet, or none while it has nothing to do. Deciding to look at its cards is a
  // packet of its own (SEEN); the bot decides its bet again once seen.
  static std::optional<com::quorvinlabs::TeenpattiPacket> decide(const View& view, std::mt19937_64& random);
  // The view of a seat of a round (tests, and a dealer that plays its own bots).
  static View viewOf(const Round& round, int seat);
};

}  // namespace quorvin::server::teenpatti
