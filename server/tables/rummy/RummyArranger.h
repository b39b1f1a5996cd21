#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/tables/rummy/RummyJudge.h"

// Finds the arrangement of a hand of 13 cards, or of 14 cards with one to discard, that scores the
// fewest points under the judge's rules: what a bot plays toward and how a loser's hand is counted.
//
// Runs of six cards or more are never needed: any such run splits into two runs of three or more,
// which keeps every card grouped and only adds runs (a pure run splits into pure runs). So the
// search builds runs of three to five cards and sets of three or four, and finds the best packing
// by memoised search over the cards still free, taking the lowest free card first.
class RummyArranger {
 public:
  struct Arrangement {
    RummyGroups melds;                 // the groups that count as melds
    RummyCards ungrouped;              // the cards that count (may be empty)
    std::optional<RummyCard> discard;  // for a hand of 14 cards: the card to put down
    int points = 0;                    // uncapped
    bool valid = false;                // the melds make a valid declaration

    // The hand in group notation order: the melds, then the ungrouped cards as one group.
    RummyGroups groups() const;
  };

  // A candidate group: the cards it takes (bits of the hand in the search's order), their points.
  struct Meld {
    uint16_t mask;
    int16_t value;
    RummyMeld kind;
    uint16_t passedOver = 0;  // lower copies of its cards that it leaves out
  };

  explicit RummyArranger(const RummyJudge& judge) : judge_(judge) {}

  // Hands of 13 or 14 cards; any other size is arranged as it is, everything ungrouped.
  Arrangement best(const RummyCards& hand) const;

 private:
  // Fills `melds` (cleared first) with every candidate group of the hand, one per set of cards.
  void enumerateMelds(const RummyCards& hand, std::vector<Meld>& melds) const;

  const RummyJudge& judge_;
};
