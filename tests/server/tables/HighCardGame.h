#pragma once

#include "server/tables/TableDealer.h"

namespace quorvin::server::tables::testing {

// A dealer that exists only in the tests: everyone antes the stake and gets one card from the
// round's shuffled deck; each in turn bets (stays) or folds; the highest rank still in takes the
// pot. It speaks TeenpattiPacket: NEW_ROUND (round_id), HAND, TURN, BET/FOLD, RESULT.
GameRules highCardGame();

// The deck before the shuffle, ranks high to low within each suit: "As", "Ks", ... "2c".
std::vector<std::string> highCardDeck();

}  // namespace quorvin::server::tables::testing
