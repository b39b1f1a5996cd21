#pragma once

#include <compare>
#include <cstdint>

namespace quorvin::server::teenpatti {

// The six kinds of hand, lowest first.
enum class Category : uint8_t { HighCard = 0, Pair = 1, Colour = 2, Sequence = 3, PureSequence = 4, Trail = 5 };

// The hand's name as the tables show it: "TRAIL", "PURE SEQUENCE", "SEQUENCE", "COLOR", "PAIR",
// "HIGH CARD".
const char* categoryName(Category category);

// What a hand is worth in one variant. Hands compare by strength alone (the greater wins, equal
// hands split); the category names the hand that was made, wild cards substituted.
struct HandValue {
  uint32_t strength = 0;
  Category category = Category::HighCard;

  constexpr std::strong_ordering operator<=>(const HandValue& other) const { return strength <=> other.strength; }
  constexpr bool operator==(const HandValue& other) const { return strength == other.strength; }
};

}  // namespace quorvin::server::teenpatti
