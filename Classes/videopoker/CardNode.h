#pragma once

#include "engine/scene/Node.h"
#include "table/Card.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The card of the video poker screen: back, face background, suit picture, rank and the HELD
// marker, in the back picture's size. It is made face down and not held; the screen keeps the card
// it shows alive (the node does not retain it).
class CardNode : public engine::Node {
 public:
  static constexpr const char* kFont = "videopoker/fonts/din_condensed.fnt";

  // Null when the card is null or a picture or the font is missing.
  static CardNode* create(Card* card);

  using Node::init;
  bool init(Card* card);

  Card* getCard() const { return card_; }

  // Face up (back hidden, face shown) or face down.
  void setRevealed(bool revealed);
  bool isRevealed() const;
  void setHeld(bool held);
  bool isHeld() const;

  engine::Sprite* getBack() const { return back_; }
  engine::Sprite* getBackground() const { return background_; }
  engine::Sprite* getSuit() const { return suit_; }
  engine::Label* getRank() const { return rank_; }
  engine::Sprite* getHeldMarker() const { return held_; }

  // "A" for an ace, "J", "Q", "K", the number for 2 to 10; nothing for a joker.
  static std::string rankText(int value);

 private:
  Card* card_ = nullptr;
  engine::Sprite* back_ = nullptr;
  engine::Sprite* background_ = nullptr;
  engine::Sprite* suit_ = nullptr;
  engine::Label* rank_ = nullptr;
  engine::Sprite* held_ = nullptr;
};
