#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "rules/RouletteSpots.h"

namespace quorvin::server::roulette {

// A bot's bets for one round: one to four of them, mixing straight ups, splits, corners, streets,
// six-lines and the outside bets, each a few chips of the minimum, all of them together within a
// fifth of the balance (and never over it). Nothing when the balance cannot cover the minimum.
std::vector<std::pair<int, uint64_t>> chooseBotBets(::roulette::Variant variant, int64_t minBet, int64_t balance,
                                                    std::mt19937_64& random);

}  // namespace quorvin::server::roulette
