#pragma once

#include <optional>
#include <random>
#include <vector>

#include "server/tables/teenpatti/Card.h"
#include "server/tables/teenpatti/Variant.h"

namespace quorvin::server::teenpatti {

// The cards of one round in the order they are drawn: 52 cards, or the 20 tens to aces of Royal.
class Deck {
 public:
  // The variant's cards in deck order ("2h" first), for a shuffle of the caller's.
  static std::vector<Card> cardsOf(Variant variant);
  static Deck shuffled(Variant variant, std::mt19937_64& random);
  // These cards, drawn first to last (a test's deal).
  static Deck stacked(std::vector<Card> cards) { return Deck(std::move(cards)); }

  size_t left() const { return cards_.size() - next_; }
  // No card once the deck is empty.
  std::optional<Card> draw();

 private:
  explicit Deck(std::vector<Card> cards) : cards_(std::move(cards)) {}

  std::vector<Card> cards_;
  size_t next_ = 0;
};

}  // namespace quorvin::server::teenpatti
