/*
 * Converts cards to and from their two-character text, singly, in lists and in groups. Reading
 * goes from readGroups or readList through readInto to Card::create, with one count of remaining
 * cards passed along; writing goes through writeList to spec. Only the length of an entry can
 * reject it, not the characters in it.
 */
#include "table/Card.h"

#include "core/Utils.h"
#include "engine/base/Log.h"

namespace {

int valueFromRankCharacter(char c) {
  switch (c) {
    case 'A':
      return 14;
    case 'K':
      return 13;
    case 'Q':
      return 12;
    case 'J':
      return 11;
    case 'T':
      return 10;
    case 'Z':
      return Card::kJokerValue;
    default:
      return static_cast<unsigned char>(c) - '0';
  }
}

char rankCharacterFromValue(int value) {
  switch (value) {
    // Values 0 and 14 are both written as an ace, which reads back as 14; value 1 falls to the
    // default and reads back as 1.
    case 0:
    case 14:
      return 'A';
    case 10:
      return 'T';
    case 11:
      return 'J';
    case 12:
      return 'Q';
    case 13:
      return 'K';
    case Card::kJokerValue:
      return 'Z';
    default:
      return static_cast<char>(value + '0');
  }
}

// False for a character that names no suit: the card keeps the suit it had.
bool suitFromCharacter(char c, Suit& suit) {
  switch (c) {
    case 'h':
      suit = Suit::Hearts;
      return true;
    case 's':
      suit = Suit::Spades;
      return true;
    case 'c':
      suit = Suit::Clubs;
      return true;
    case 'd':
      suit = Suit::Diamonds;
      return true;
    case 'z':
      suit = Suit::Joker;
      return true;
    default:
      return false;
  }
}

char suitCharacter(Suit suit) {
  switch (suit) {
    case Suit::Hearts:
      return 'h';
    case Suit::Clubs:
      return 'c';
    case Suit::Diamonds:
      return 'd';
    case Suit::Joker:
      return 'z';
    default:
      return 's';
  }
}

}  // namespace

Card* Card::create(const std::string& text) {
  auto* card = new Card;
  if (!card->init(text)) {
    // The object starts with one reference from new, so this release frees the failed card; on
    // success autorelease hands that reference to the pool.
    card->release();
    return nullptr;
  }
  card->autorelease();
  return card;
}

Card* Card::create(Suit suit, int value) {
  auto* card = new Card;
  card->init(suit, value);
  card->autorelease();
  return card;
}

bool Card::init(const std::string& text) {
  if (text.size() < 2) return false;
  value_ = valueFromRankCharacter(text[0]);
  // An unknown letter leaves suit_ alone, so a fresh card read from "7x" is a seven of hearts.
  suitFromCharacter(text[1], suit_);
  return true;
}

bool Card::init(Suit suit, int value) {
  suit_ = suit;
  value_ = value;
  return true;
}

std::string Card::spec() const {
  return {rankCharacterFromValue(value_), suitCharacter(suit_)};
}

namespace {

// Reads the cards of one list into `cards`, taking at most `remaining` of them (counted down);
// false when it stopped short of the text.
bool readInto(CardList& cards, const std::string& text, size_t& remaining) {
  for (const std::string& entry : Utils::splitString(text, ",", false)) {
    // Tested at the next entry rather than after the last card, so a text of exactly 108 cards
    // still counts as whole.
    if (remaining == 0) return false;
    if (Card* card = Card::create(entry)) {
      cards.emplace_back(card);
      --remaining;
    }
  }
  return true;
}

void warnCut(const std::string& text) {
  engine::log(engine::LogLevel::Warning, "Card: a text of %zu bytes holds more than %zu cards; the rest is left out",
              text.size(), Card::kMaxCardsRead);
}

}  // namespace

CardList Card::readList(const std::string& text) {
  CardList cards;
  size_t remaining = kMaxCardsRead;
  if (!readInto(cards, text, remaining)) warnCut(text);
  return cards;
}

std::string Card::writeList(const CardList& cards) {
  std::string text;
  for (const auto& card : cards) {
    if (!card) continue;
    if (!text.empty()) text += ',';
    text += card->spec();
  }
  return text;
}

std::vector<CardList> Card::readGroups(const std::string& text) {
  std::vector<CardList> groups;
  // One budget serves all groups: two groups of 60 cards keep 60 and 48.
  size_t remaining = kMaxCardsRead;
  for (const std::string& group : Utils::splitString(text, ":", false)) {
    CardList cards;
    const bool whole = readInto(cards, group, remaining);
    // Stored before the cut is acted on, so the cards already read from a broken-off group are
    // kept.
    if (!cards.empty()) groups.push_back(std::move(cards));
    if (!whole) {
      warnCut(text);
      break;
    }
  }
  return groups;
}

std::string Card::writeGroups(const std::vector<CardList>& groups) {
  std::string text;
  for (size_t i = 0; i < groups.size(); ++i) {
    // The index decides, not whether the text is empty, so a leading empty group keeps its colon:
    // an empty group followed by "As" gives ":As".
    if (i > 0) text += ':';
    text += writeList(groups[i]);
  }
  return text;
}
