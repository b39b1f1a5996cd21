/*
 * Moves cards between two lists, the deck and the drawn cards. init fills the deck and calls
 * reset, which gathers the drawn cards and shuffles; draw takes from the end. What convertToWild
 * and removeByValue change outlasts reset and restack, and only a new init builds fresh cards.
 */
#include "table/Deck.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "engine/base/Log.h"

Deck* Deck::create(int jokers) {
  auto* deck = new Deck;
  if (!deck->init(jokers)) {
    deck->release();
    return nullptr;
  }
  deck->autorelease();
  return deck;
}

bool Deck::init(int jokers) {
  if (jokers < 0) {
    engine::log(engine::LogLevel::Error, "Deck: %d jokers asked for", jokers);
    return false;
  }
  cards_.clear();
  drawn_.clear();
  cards_.reserve(52 + static_cast<size_t>(jokers));
  for (Suit suit : {Suit::Hearts, Suit::Clubs, Suit::Spades, Suit::Diamonds}) {
    for (int value = 1; value <= 13; ++value) cards_.emplace_back(Card::create(suit, value));
  }
  for (int i = 0; i < jokers; ++i) cards_.emplace_back(Card::create(Suit::Joker, Card::kJokerValue));
  reset();
  return true;
}

void Deck::reset() {
  cards_.insert(cards_.end(), std::make_move_iterator(drawn_.begin()), std::make_move_iterator(drawn_.end()));
  drawn_.clear();
  shuffle(static_cast<long>(std::time(nullptr)));
}

void Deck::restack() {
  cards_.insert(cards_.end(), std::make_move_iterator(drawn_.begin()), std::make_move_iterator(drawn_.end()));
  drawn_.clear();
  constexpr Suit kLaidOut[] = {Suit::Hearts, Suit::Clubs, Suit::Spades, Suit::Diamonds, Suit::Joker};
  const auto place = [&](const engine::RefPtr<Card>& card) {
    const auto suit = std::find(std::begin(kLaidOut), std::end(kLaidOut), card->getSuit()) - std::begin(kLaidOut);
    // Sixteen places per suit keep the suits apart, as a king is only 13: the ace of hearts gets
    // 1, the ace of clubs 17, a joker 84. A seven turned wild gets 71, just ahead of the jokers.
    return suit * 16 + card->getValue();
  };
  std::stable_sort(cards_.begin(), cards_.end(), [&](const auto& a, const auto& b) { return place(a) < place(b); });
}

void Deck::shuffle(long seed) {
  // This seeds the generator shared by the whole process, so other users of lrand48 are affected
  // too.
  srand48(seed);
  for (size_t i = 1; i < cards_.size(); ++i) {
    const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
    std::swap(cards_[i], cards_[j]);
  }
}

Card* Deck::draw() {
  if (cards_.empty()) {
    engine::log(engine::LogLevel::Error, "Deck: draw from an empty deck");
    return nullptr;
  }
  drawn_.push_back(std::move(cards_.back()));
  cards_.pop_back();
  // The drawn list holds the reference; the caller gets a plain pointer.
  return drawn_.back();
}

void Deck::convertToWild(int value) {
  for (const auto& card : cards_) {
    if (card->getValue() == value) card->convertToWild();
  }
}

// Removed cards lose the deck's reference and don't return with reset, but cards of this value
// that were already drawn do.
void Deck::removeByValue(int value) {
  engine::log("Before %d", numCards());
  std::erase_if(cards_, [value](const engine::RefPtr<Card>& card) { return card->getValue() == value; });
  engine::log("After %d", numCards());
}
