#pragma once

#include <optional>

#include "server/tables/rummy/RummyArranger.h"

// How a bot plays a hand: it keeps its cards arranged toward runs and sets (the arranger's best
// arrangement), takes the open card when that lowers its points, puts down the card the best
// arrangement leaves over, declares as soon as that arrangement is valid, and drops a hopeless
// hand (no pure run and no wild card) before its first draw.
class RummyBot {
 public:
  explicit RummyBot(const RummyJudge& judge) : judge_(judge), arranger_(judge) {}

  bool shouldDrop(const RummyCards& hand) const;
  bool shouldTakePile(const RummyCards& hand, RummyCard open) const;

  struct Play {
    RummyCard discard;
    bool declare = false;
  };
  // For a hand of 14 cards.
  Play play(const RummyCards& hand) const;
  // The groups a bot declares with 13 cards.
  RummyGroups arrange(const RummyCards& hand) const { return arranger_.best(hand).groups(); }

 private:
  const RummyJudge& judge_;
  RummyArranger arranger_;
};
