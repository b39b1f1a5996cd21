/*
 * Builds a variant's cards, shuffles them and deals them out one at a time.
 */
#include "server/tables/teenpatti/Deck.h"

#include <algorithm>

namespace quorvin::server::teenpatti {

std::vector<Card> Deck::cardsOf(Variant variant) {
  const int lowest = variant == Variant::Royal ? 10 : Card::kLowestRank;
  std::vector<Card> cards;
  for (int i = 0; i < Card::kDeckSize; ++i)
    if (Card::fromIndex(i).rank() >= lowest) cards.push_back(Card::fromIndex(i));
  return cards;
}

Deck Deck::shuffled(Variant variant, std::mt19937_64& random) {
  std::vector<Card> cards = cardsOf(variant);
  std::shuffle(cards.begin(), cards.end(), random);
  return Deck(std::move(cards));
}

std::optional<Card> Deck::draw() {
  // Drawn cards stay in the vector and next_ moves past them, so left() is the size less next_.
  if (next_ == cards_.size()) return std::nullopt;
  return cards_[next_++];
}

}  // namespace quorvin::server::teenpatti
