#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One card of the Rummy shoe in the table notation: rank then suit ("As", "Td", "7h"), "Zz" for a
// printed joker. Ranks are 1 (ace) to 13 (king), 0 for a printed joker; suits are 0 to 3 in the
// order "h", "s", "d", "c".
struct RummyCard {
  static constexpr int kJokerRank = 0;
  static constexpr int kSuits = 4;

  int8_t rank = kJokerRank;
  int8_t suit = 0;

  static RummyCard joker() { return RummyCard{}; }
  static RummyCard of(int rank, int suit) { return RummyCard{static_cast<int8_t>(rank), static_cast<int8_t>(suit)}; }
  // Null unless the text is exactly one card.
  static std::optional<RummyCard> parse(std::string_view text);

  bool isPrintedJoker() const { return rank == kJokerRank; }
  std::string code() const;

  friend bool operator==(RummyCard, RummyCard) = default;
};

using RummyCards = std::vector<RummyCard>;
using RummyGroups = std::vector<RummyCards>;

// Lists join codes with ","; grouped hands join lists with ":". Parsing fails on any entry that is
// not a card (the server never guesses at a client's hand); an empty text is no cards.
std::optional<RummyCards> parseRummyCards(std::string_view text);
std::optional<RummyGroups> parseRummyGroups(std::string_view text);
std::string writeRummyCards(const RummyCards& cards);
std::string writeRummyGroups(const RummyGroups& groups);
