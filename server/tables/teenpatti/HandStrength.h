#pragma once

#include "server/tables/teenpatti/HandEvaluator.h"

namespace quorvin::server::teenpatti {

// How good a hand is in its variant: the share of the deck's hands it beats, ties counting half,
// from 0 (the worst hand) to 1 (the best). The bots decide by it.
class HandStrength {
 public:
  HandStrength() = delete;
  static double of(const HandEvaluator& evaluator, int hukamRank, const Hand& hand);
};

}  // namespace quorvin::server::teenpatti
