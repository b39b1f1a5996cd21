/*
 * Converts cards, card lists and grouped hands to and from table text. One splitting loop serves
 * both list parsers, the group parser running the card parser on each piece, so a single bad card
 * makes the whole text fail.
 */
#include "server/tables/rummy/RummyCard.h"

namespace {

// The position gives the value: "Td" is found at 9 and 2, which makes rank 10, suit 2.
constexpr std::string_view kRanks = "A23456789TJQK";
constexpr std::string_view kSuitLetters = "hsdc";

template <typename Item, typename Parse>
std::optional<std::vector<Item>> parseJoined(std::string_view text, char separator, Parse parse) {
  std::vector<Item> items;
  if (text.empty()) return items;
  while (true) {
    size_t end = text.find(separator);
    std::optional<Item> item = parse(text.substr(0, end));
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
    if (end == std::string_view::npos) return items;
    // A trailing separator leaves an empty text and the loop runs once more, so "As," fails on its
    // empty last piece.
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<RummyCard> RummyCard::parse(std::string_view text) {
  if (text == "Zz") return joker();
  if (text.size() != 2) return std::nullopt;
  size_t rank = kRanks.find(text[0]);
  size_t suit = kSuitLetters.find(text[1]);
  if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
  return of(static_cast<int>(rank) + 1, static_cast<int>(suit));
}

std::string RummyCard::code() const {
  if (isPrintedJoker()) return "Zz";
  return {kRanks[rank - 1], kSuitLetters[suit]};
}

std::optional<RummyCards> parseRummyCards(std::string_view text) {
  return parseJoined<RummyCard>(text, ',', RummyCard::parse);
}

// Every group must hold at least one card: "a::b" or a trailing ":" is refused, not skipped.
std::optional<RummyGroups> parseRummyGroups(std::string_view text) {
  return parseJoined<RummyCards>(text, ':', [](std::string_view group) -> std::optional<RummyCards> {
    // Without this check parseRummyCards would accept the empty group as no cards.
    if (group.empty()) return std::nullopt;
    return parseRummyCards(group);
  });
}

std::string writeRummyCards(const RummyCards& cards) {
  std::string text;
  for (const RummyCard& card : cards) {
    if (!text.empty()) text += ',';
    text += card.code();
  }
  return text;
}

std::string writeRummyGroups(const RummyGroups& groups) {
  std::string text;
  for (size_t i = 0; i < groups.size(); ++i) {
    // Tests the index, not the text, so an empty first group still gets its colon.
    if (i > 0) text += ':';
    text += writeRummyCards(groups[i]);
  }
  return text;
}
