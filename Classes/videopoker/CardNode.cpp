/*
 * Assembles a playing card from five child nodes and shows its state purely by switching their
 * visibility. The suit picture and rank text are read from the card once, in init, so a later
 * change to the card does not alter them. Revealed and held are independent: turning the card over
 * leaves the held marker as it was.
 */
#include "videopoker/CardNode.h"

#include <initializer_list>

#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "table/TPCard.h"

namespace {

const char* suitFrame(const Card& card) {
  switch (card.getSuit()) {
    case Suit::Hearts:
      return "vp_heart.png";
    case Suit::Spades:
      return "vp_spade.png";
    case Suit::Clubs:
      return "vp_club.png";
    case Suit::Diamonds:
      return "vp_diamond.png";
    case Suit::Joker:
      // A joker leaves the switch and takes the picture returned below it.
      break;
  }
  return "vp_joker.png";
}

// Hearts and diamonds keep the font's own red.
bool inkedBlack(Suit suit) {
  return suit == Suit::Spades || suit == Suit::Clubs || suit == Suit::Joker;
}

}  // namespace

CardNode* CardNode::create(Card* card) {
  return engine::create<CardNode>(card);
}

std::string CardNode::rankText(int value) {
  // A deck's aces are 1; the table cards' text knows them as 14.
  return TPCard::rankText(value == 1 ? 14 : value);
}

bool CardNode::init(Card* card) {
  if (!card || !Node::init()) return false;
  card_ = card;
  back_ = engine::Sprite::createWithSpriteFrameName("vp_card_back.png");
  background_ = engine::Sprite::createWithSpriteFrameName("vp_card_bg.png");
  suit_ = engine::Sprite::createWithSpriteFrameName(suitFrame(*card));
  rank_ = engine::Label::createWithBMFont(kFont, rankText(card->getValue()));
  held_ = engine::Sprite::createWithSpriteFrameName("vp_held.png");
  // All parts are checked before any is added or used, since the code below dereferences them
  // freely.
  if (!back_ || !background_ || !suit_ || !rank_ || !held_) {
    engine::log(engine::LogLevel::Error, "CardNode: the pictures or the font of %s are missing", card->spec().c_str());
    return false;
  }
  if (inkedBlack(card->getSuit())) rank_->setColor(engine::Color3B::BLACK);
  held_->setName("card_held");

  const engine::Size size = back_->getContentSize();
  setContentSize(size);
  // Siblings of equal z-order draw in the order they are added, so the back covers the face and
  // the held marker lies on top.
  for (engine::Node* part : std::initializer_list<engine::Node*>{background_, suit_, rank_, back_, held_}) {
    addChild(part);
  }
  Position::position(background_, size.width / 2, size.height / 2, 0.5f, 0.5f);
  Position::position(back_, size.width / 2, size.height / 2, 0.5f, 0.5f);
  // For a back picture of 120 by 170 the suit is centred on (70, 45) and the rank's top left
  // corner is at (10, 155).
  Position::position(suit_, size.width / 2 + 10, size.height / 2 - 40, 0.5f, 0.5f);
  Position::position(rank_, 10, size.height - 15, 0, 1);
  Position::position(held_, size.width / 2, 0, 0.5f, 0);
  // New nodes start out visible, so both calls are needed to reach the face-down, unheld state.
  setRevealed(false);
  setHeld(false);
  return true;
}

void CardNode::setRevealed(bool revealed) {
  back_->setVisible(!revealed);
  background_->setVisible(revealed);
  suit_->setVisible(revealed);
  rank_->setVisible(revealed);
}

bool CardNode::isRevealed() const {
  // The back's visibility is the only record of this state, so hiding the back by other means
  // would count as revealing the card.
  return !back_->isVisible();
}

void CardNode::setHeld(bool held) {
  held_->setVisible(held);
}

bool CardNode::isHeld() const {
  return held_->isVisible();
}
