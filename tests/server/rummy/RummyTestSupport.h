#pragma once

#include <random>
#include <string>

#include "server/tables/rummy/RummyArranger.h"
#include "server/tables/rummy/RummyCard.h"

namespace rummy_test {

inline RummyCards cards(const std::string& text) {
  return parseRummyCards(text).value();
}
inline RummyGroups groups(const std::string& text) {
  return parseRummyGroups(text).value();
}

// The two decks and two printed jokers.
inline RummyCards shoe() {
  RummyCards all;
  for (int deck = 0; deck < 2; ++deck)
    for (int suit = 0; suit < RummyCard::kSuits; ++suit)
      for (int rank = 1; rank <= 13; ++rank) all.push_back(RummyCard::of(rank, suit));
  all.push_back(RummyCard::joker());
  all.push_back(RummyCard::joker());
  return all;
}

// `count` cards from the shoe, or from only its first `suits` suits (hands rich in melds).
inline RummyCards randomHand(std::mt19937& random, int count, int suits = 4) {
  RummyCards pool;
  for (RummyCard card : shoe())
    if (card.isPrintedJoker() || card.suit < suits) pool.push_back(card);
  std::shuffle(pool.begin(), pool.end(), random);
  pool.resize(count);
  return pool;
}

}  // namespace rummy_test
