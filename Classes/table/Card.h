#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

enum class Suit : int { Hearts = 0, Spades = 1, Clubs = 2, Diamonds = 3, Joker = 4 };

class Card;
using CardList = std::vector<engine::RefPtr<Card>>;

// One playing card in the two-character notation every game and table server shares: rank then
// suit ("As", "Td", "7h", "Zz" for a joker, "7z" for a wild seven). Aces read from text have value
// 14; a Deck makes them with value 1. A card of the Joker suit is wild whatever its value.
class Card : public engine::Ref {
 public:
  static constexpr int kJokerValue = 20;

  // Null when the text is shorter than two characters; anything longer is read from its first two.
  static Card* create(const std::string& text);
  static Card* create(Suit suit, int value);

  bool init(const std::string& text);
  bool init(Suit suit, int value);

  std::string spec() const;
  void convertToWild() { suit_ = Suit::Joker; }

  Suit getSuit() const { return suit_; }
  int getValue() const { return value_; }
  void setValue(int value) { value_ = value; }
  bool isWild() const { return suit_ == Suit::Joker; }
  bool isAce() const { return value_ == 1 || value_ == 14; }

  // Reading stops at this many cards, two whole packs with their jokers: no hand holds more, and a
  // server's text is bounded only by the message cap.
  static constexpr size_t kMaxCardsRead = 108;

  // Lists are card texts joined with ","; entries too short to be a card are skipped.
  static CardList readList(const std::string& text);
  static std::string writeList(const CardList& cards);
  // Grouped hands are lists joined with ":"; groups that hold no card are skipped on reading and
  // written as they stand (an empty group between two colons).
  static std::vector<CardList> readGroups(const std::string& text);
  static std::string writeGroups(const std::vector<CardList>& groups);

 protected:
  Card() = default;
  ~Card() override = default;

 private:
  Suit suit_ = Suit::Hearts;
  int value_ = -1;
};
