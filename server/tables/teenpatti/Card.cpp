/*
 * Turns cards into their two-character text and back. A character's position in the strings below
 * is its number, so their order must match Card's ranks and suits.
 */
#include "server/tables/teenpatti/Card.h"

namespace quorvin::server::teenpatti {

namespace {

constexpr std::string_view kRanks = "23456789TJQKA";
constexpr std::string_view kSuitLetters = "hscd";

}  // namespace

std::optional<Card> Card::parse(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const size_t rank = kRanks.find(text[0]);
  const size_t suit = kSuitLetters.find(text[1]);
  if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
  // For "Td", T is at position 8, which gives rank 10, and d is at 3, which gives suit 3.
  return Card(static_cast<int>(rank) + kLowestRank, static_cast<int>(suit));
}

std::string Card::text() const {
  return {kRanks[static_cast<size_t>(rank() - kLowestRank)], kSuitLetters[static_cast<size_t>(suit())]};
}

std::string handText(const Hand& hand) {
  return hand[0].text() + "," + hand[1].text() + "," + hand[2].text();
}

}  // namespace quorvin::server::teenpatti
