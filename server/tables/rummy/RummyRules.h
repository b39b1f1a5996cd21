#pragma once

#include <cstdint>

// The fixed numbers of 13-card Rummy as this server deals it (docs/rummy.md).
namespace rummy_rules {

constexpr int kHandSize = 13;
constexpr int kDecks = 2;
constexpr int kPrintedJokers = 2;
constexpr int kShoeSize = kDecks * 52 + kPrintedJokers;

constexpr int kMaxPoints = 80;
constexpr int kFirstDropPoints = 20;
constexpr int kMiddleDropPoints = 40;
constexpr int kWrongDeclarationPoints = 80;

constexpr int kMissedTurnsToDrop = 3;

// How many times an empty deck is refilled from the pile; when it runs out once more, the hand is
// decided on the cards held (no table waits forever on a hand nobody can finish).
constexpr int kDeckRefills = 3;

}  // namespace rummy_rules
