#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "table/Card.h"

// The device-side deck of the games drawn on the device: 52 cards (aces with value 1) plus any
// jokers, and the cards drawn from it since the last reset. It holds a reference on every card in
// either list.
class Deck : public engine::Ref {
 public:
  // Null for a negative number of jokers.
  static Deck* create(int jokers);

  // Hearts, clubs, spades, diamonds, each ace (1) to king (13); then the jokers; then reset().
  bool init(int jokers);

  // Every drawn card back to the end of the deck in draw order, then shuffle(time(nullptr)): two
  // resets within the same second on decks in the same order give the same order.
  void reset();
  // Every card back, in the order init lays a new deck out (by suit, ace to king, then the jokers),
  // unshuffled: a shuffle after it depends on its seed alone.
  void restack();
  // srand48(seed), then for every index i from 1 up, swap with lrand48() % (i + 1).
  void shuffle(long seed);

  // Takes the last card of the deck into the drawn list; null (and an error logged) when the deck
  // is empty.
  Card* draw();
  int numCards() const { return static_cast<int>(cards_.size()); }
  const CardList& getCards() const { return cards_; }
  const CardList& getDrawnCards() const { return drawn_; }

  // Both act on the cards still in the deck only.
  void convertToWild(int value);
  void removeByValue(int value);

 protected:
  Deck() = default;
  ~Deck() override = default;

 private:
  CardList cards_;
  CardList drawn_;
};
