#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvin::server::teenpatti {

// One card of a 52-card deck: rank 2..14 (the ace is 14) and suit 0..3, written in the table
// notation the clients read: rank then suit ("As", "Td", "7h"), suits h, s, c, d in that order.
class Card {
 public:
  static constexpr int kLowestRank = 2;
  static constexpr int kAce = 14;
  static constexpr int kSuits = 4;
  static constexpr int kDeckSize = 52;

  constexpr Card() = default;
  constexpr Card(int rank, int suit) : code_(static_cast<uint8_t>((rank - kLowestRank) * kSuits + suit)) {}
  // Cards in a 52-card deck order: 0 is "2h", 51 is "Ad".
  static constexpr Card fromIndex(int index) { return Card(index / kSuits + kLowestRank, index % kSuits); }
  // Exactly two characters naming a rank and a suit; anything else is no card.
  static std::optional<Card> parse(std::string_view text);

  constexpr int rank() const { return code_ / kSuits + kLowestRank; }
  constexpr int suit() const { return code_ % kSuits; }
  constexpr int index() const { return code_; }
  std::string text() const;

  constexpr bool operator==(const Card&) const = default;

 private:
  uint8_t code_ = 0;
};

using Hand = std::array<Card, 3>;

// "As,Kd,7h": the card list of the protocol.
std::string handText(const Hand& hand);

}  // namespace quorvin::server::teenpatti
