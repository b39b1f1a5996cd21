/*
 * Reads a bot's decisions off the arranger's cheapest arrangement of the hand.
 */
#include "server/tables/rummy/RummyBot.h"

#include <algorithm>

bool RummyBot::shouldDrop(const RummyCards& hand) const {
  if (std::any_of(hand.begin(), hand.end(), [&](RummyCard card) { return judge_.isWild(card); })) return false;
  RummyArranger::Arrangement best = arranger_.best(hand);
  return std::none_of(best.melds.begin(), best.melds.end(),
                      [&](const RummyCards& group) { return judge_.classify(group) == RummyMeld::PureRun; });
}

bool RummyBot::shouldTakePile(const RummyCards& hand, RummyCard open) const {
  RummyCards with = hand;
  with.push_back(open);
  // The 14-card points already leave out the discard, so they compare directly with the 13 cards
  // held; equal points leave the pile alone.
  RummyArranger::Arrangement taken = arranger_.best(with);
  // Taking the card only to put it back down helps nothing.
  return taken.discard != open && taken.points < arranger_.best(hand).points;
}

RummyBot::Play RummyBot::play(const RummyCards& hand) const {
  RummyArranger::Arrangement best = arranger_.best(hand);
  // The hand must not be empty: hand.back() is evaluated even when there is a discard.
  return {best.discard.value_or(hand.back()), best.valid};
}
