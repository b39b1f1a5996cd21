#pragma once

#include "server/tables/teenpatti/Card.h"
#include "server/tables/teenpatti/HandValue.h"
#include "server/tables/teenpatti/Variant.h"

namespace quorvin::server::teenpatti {

// Values three-card hands by the rules of one variant. Classic order, high to low: trail, pure
// sequence, sequence, colour, pair, high card; sequences rank A-K-Q, A-2-3, K-Q-J ... 4-3-2; within
// a kind the ranks count from the top (a pair by its pair, then the kicker); suits never rank.
// Muflis reverses that order. The joker variants make some cards wild (AK47: aces, kings, fours and
// sevens; Hukam: the Hukam card's rank; high and low joker: the hand's highest or lowest rank), and
// the wild cards become whichever distinct cards make the best hand, never a copy of one of the
// hand's natural cards.
//
// Every hand is valued by table lookups: one for the natural cards, one for two natural cards and
// a wild one; two wild cards make a trail of the natural card, three a trail of aces.
class HandEvaluator {
 public:
  // hukamRank (2..14) matters only to Hukam, where it names the wild rank.
  explicit HandEvaluator(Variant variant, int hukamRank = 0);

  HandValue value(const Hand& hand) const;
  // Which of the hand's cards are wild, bit i for card i.
  unsigned wildCards(const Hand& hand) const;
  Variant variant() const { return variant_; }

  // The value of the hand by the classic order with no wild card (the base of every variant).
  static HandValue classicValue(const Hand& hand);

 private:
  Variant variant_;
  unsigned wildRanks_ = 0;  // bit r for a wild rank r, the variants with fixed wild ranks
};

}  // namespace quorvin::server::teenpatti
