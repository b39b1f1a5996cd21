/*
 * Reads asset files and enumerates card combinations for the video poker tests.
 */
#pragma once

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "table/Card.h"

namespace videopoker_test {

// Yields an empty string when the file cannot be opened, so callers see a missing asset only by
// checking the result.
inline std::string readAsset(const std::string& name) {
  std::ifstream in(std::string(QUORVIN_ASSETS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Calls f(hand) for every five cards of `cards`, hand being a std::array<Card*, 5>.
template <typename F>
void forEachFiveCards(const CardList& cards, F&& f) {
  const size_t n = cards.size();
  // The same array is refilled for each call, so f must copy what it keeps.
  std::array<Card*, 5> hand{};
  for (size_t a = 0; a < n; ++a) {
    hand[0] = cards[a];
    for (size_t b = a + 1; b < n; ++b) {
      hand[1] = cards[b];
      for (size_t c = b + 1; c < n; ++c) {
        hand[2] = cards[c];
        for (size_t d = c + 1; d < n; ++d) {
          hand[3] = cards[d];
          for (size_t e = d + 1; e < n; ++e) {
            hand[4] = cards[e];
            f(hand);
          }
        }
      }
    }
  }
}

}  // namespace videopoker_test
