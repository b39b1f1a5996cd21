#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "server/tables/rummy/RummyCard.h"

// The cards of one hand: the shuffled shoe of two decks and two printed jokers, the cut card that
// names the wild rank, the closed deck and the open pile (its last card on top).
class RummyDeal {
 public:
  // A uniform draw in [0, n): every shuffle of the hand is Fisher-Yates from the back with it.
  using Below = std::function<uint64_t(uint64_t n)>;

  RummyDeal(Below below, int maxRefills);

  RummyCard cutCard() const { return cut_; }
  // The next card of the deck; an empty deck is first refilled from the pile under its top card,
  // at most `maxRefills` times a hand. Null when there is no card left to draw.
  std::optional<RummyCard> peekDeck();
  std::optional<RummyCard> drawDeck();
  std::optional<RummyCard> pileTop() const;
  std::optional<RummyCard> pileBelowTop() const;
  std::optional<RummyCard> drawPile();
  void discard(RummyCard card) { pile_.push_back(card); }
  RummyCards dealHand(int count);
  // Turns the first card of the deck up to start the pile.
  void openPile();
  // The shoe as shuffled, before anything was dealt: what the hand's draws decided.
  const RummyCards& shuffledShoe() const { return shuffled_; }

 private:
  void refill();
  void shuffle(RummyCards& cards);

  Below below_;
  RummyCards deck_;  // drawn from the back
  RummyCards pile_;
  RummyCards shuffled_;
  RummyCard cut_;
  int refillsLeft_;
};
