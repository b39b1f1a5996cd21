/*
 * Moves the cards of one hand between deck, pile and caller. The constructor shuffles and takes
 * out the cut card; after that, dealing and drawing pop the back of a list, and a peek or draw may
 * rebuild an empty deck from the pile.
 */
#include "server/tables/rummy/RummyDeal.h"

#include <algorithm>

namespace {

RummyCards freshShoe() {
  RummyCards shoe;
  for (int deck = 0; deck < 2; ++deck)
    for (int suit = 0; suit < RummyCard::kSuits; ++suit)
      for (int rank = 1; rank <= 13; ++rank) shoe.push_back(RummyCard::of(rank, suit));
  shoe.push_back(RummyCard::joker());
  shoe.push_back(RummyCard::joker());
  return shoe;
}

}  // namespace

RummyDeal::RummyDeal(Below below, int maxRefills)
    : below_(std::move(below)), deck_(freshShoe()), refillsLeft_(maxRefills) {
  shuffle(deck_);
  // Copied before the cut card leaves, so it keeps all 106 cards (2 x 52 + 2), the cut card last.
  shuffled_ = deck_;
  // The cut card is shown and stays out of play.
  cut_ = deck_.back();
  deck_.pop_back();
}

void RummyDeal::shuffle(RummyCards& cards) {
  for (size_t i = cards.size(); i > 1; --i) std::swap(cards[i - 1], cards[below_(i)]);
}

void RummyDeal::refill() {
  // The top card stays on the pile, so a refill needs at least two: a pile of 5 gives a deck of 4.
  if (!deck_.empty() || pile_.size() < 2 || refillsLeft_ == 0) return;
  --refillsLeft_;
  RummyCard top = pile_.back();
  pile_.pop_back();
  deck_.swap(pile_);
  shuffle(deck_);
  pile_.push_back(top);
}

std::optional<RummyCard> RummyDeal::peekDeck() {
  refill();
  if (deck_.empty()) return std::nullopt;
  return deck_.back();
}

std::optional<RummyCard> RummyDeal::drawDeck() {
  std::optional<RummyCard> card = peekDeck();
  if (card) deck_.pop_back();
  return card;
}

std::optional<RummyCard> RummyDeal::pileTop() const {
  if (pile_.empty()) return std::nullopt;
  return pile_.back();
}

std::optional<RummyCard> RummyDeal::pileBelowTop() const {
  if (pile_.size() < 2) return std::nullopt;
  return pile_[pile_.size() - 2];
}

std::optional<RummyCard> RummyDeal::drawPile() {
  std::optional<RummyCard> card = pileTop();
  if (card) pile_.pop_back();
  return card;
}

// Does not refill: the hand is shorter than count when the deck runs out.
RummyCards RummyDeal::dealHand(int count) {
  RummyCards hand;
  for (int i = 0; i < count && !deck_.empty(); ++i) {
    hand.push_back(deck_.back());
    deck_.pop_back();
  }
  return hand;
}

void RummyDeal::openPile() {
  if (std::optional<RummyCard> card = drawDeck()) pile_.push_back(*card);
}
