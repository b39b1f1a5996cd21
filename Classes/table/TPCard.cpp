/*
 * Builds the node that shows one playing card from three children laid over each other: the suit
 * face, the back and the rank mark. init picks the pictures by suit and style, makes the mark from
 * the card's value, puts the children in place and leaves the card closed. From then on open,
 * close and setOpacity work straight on these children, so they need an init that succeeded.
 */
#include "table/TPCard.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kJokerMarkValue = 15;
constexpr float kVisibleStrip = 0.33f;  // of a card width: what an overlapping card leaves in sight
constexpr float kBigRankInset = 10;     // the big rank mark's distance from the card's left edge

const char* stylePrefix(TPCardStyle style) {
  switch (style) {
    case TPCardStyle::Big:
      return "big_";
    case TPCardStyle::Small:
      return "small_";
    case TPCardStyle::Normal:
      break;
  }
  return "";
}

const char* suitName(Suit suit) {
  switch (suit) {
    case Suit::Hearts:
      return "heart";
    case Suit::Spades:
      return "spade";
    case Suit::Clubs:
      return "club";
    case Suit::Diamonds:
      return "diamond";
    case Suit::Joker:
      break;
  }
  return "joker";
}

bool isBlackSuit(Suit suit) {
  return suit == Suit::Spades || suit == Suit::Clubs;
}

}  // namespace

TPCard* TPCard::create(Card* card, TPCardStyle style) {
  return engine::create<TPCard>(card, style);
}

TPCard* TPCard::create(const std::string& text, TPCardStyle style) {
  return create(Card::create(text), style);
}

engine::Size TPCard::getSize(TPCardStyle style) {
  switch (style) {
    case TPCardStyle::Small:
      return {40, 60};
    case TPCardStyle::Normal:
      return {85, 125};
    case TPCardStyle::Big:
      return {122, 180};
  }
  return engine::Size::ZERO;
}

std::string TPCard::rankText(int value) {
  switch (value) {
    case 0:
    case 14:
      return "A";
    case 11:
      return "J";
    case 12:
      return "Q";
    case 13:
      return "K";
    default:
      break;
  }
  return value > kJokerMarkValue ? std::string() : std::to_string(value);
}

bool TPCard::init(Card* card, TPCardStyle style) {
  if (!card || !Node::init()) return false;
  card_ = card;
  style_ = style;

  // A frame name is prefix, "card_", suit and extension: a big heart is "big_card_heart.png", a
  // normal one has no prefix and is "card_heart.png".
  const std::string prefix = stylePrefix(style);
  face_ = engine::Sprite::createWithSpriteFrameName(prefix + "card_" + suitName(card->getSuit()) + ".png");
  back_ = engine::Sprite::createWithSpriteFrameName(prefix + "card_back.png");
  // makeRankMark reads card_ and style_, so both are stored before it runs.
  rankMark_ = makeRankMark();
  if (!face_ || !back_ || !rankMark_) {
    engine::log(engine::LogLevel::Error, "TPCard: no picture for %s", card->spec().c_str());
    return false;
  }

  // The node takes the face's real size, not the nominal one of getSize. It has to be set before
  // the centre and placeRankMark are worked out from it.
  setContentSize(face_->getContentSize());
  setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
  face_->setPosition(centre);
  back_->setPosition(centre);
  addChild(face_);
  addChild(back_);
  addChild(rankMark_);
  placeRankMark();
  close();
  return true;
}

engine::Node* TPCard::makeRankMark() const {
  if (card_->getValue() >= kJokerMarkValue) {
    engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("joker_text.png");
    if (mark && style_ == TPCardStyle::Normal) mark->setScale(0.8f);
    return mark;
  }
  const bool big = style_ == TPCardStyle::Big;
  engine::Label* label = engine::Label::createWithBMFont(
      big ? "table/conduit_bold_52.fnt" : "table/conduit_bold_30.fnt", rankText(card_->getValue()));
  if (!label) return nullptr;
  if (!big) label->setAdditionalKerning(-2);
  // The room on a big card is 0.33 * 122 - 10 = 30.26 points, so a "10" that is 40 wide is
  // squeezed to about 0.76 of its width; its height stays.
  if (big && label->getString().size() > 1) {
    // Cards of a hand overlap so that only a strip of each stays in sight; the one two-digit rank
    // is narrowed into it rather than half hidden under the next card (letters just fit).
    const float room = kVisibleStrip * getSize(style_).width - kBigRankInset;
    const float width = label->getContentSize().width;
    if (width > room) label->setScaleX(room / width);
  }
  if (isBlackSuit(card_->getSuit())) label->setColor(engine::Color3B::BLACK);
  return label;
}

void TPCard::placeRankMark() {
  const bool big = style_ == TPCardStyle::Big;
  engine::Vec2 shift = big ? engine::Vec2(kBigRankInset, -10) : engine::Vec2(8, -10);
  // The wider "10" starts at 6 instead of 8 on small and normal cards.
  if (!big && card_->getValue() == 10) shift.x -= 2;
  // Held by its top left corner, the mark hangs from the card's top edge whatever its own size is.
  rankMark_->setAnchorPoint(engine::Vec2(0, 1));
  rankMark_->setPosition(engine::Vec2(0, getContentSize().height) + shift);
}

void TPCard::open() {
  face_->setVisible(true);
  rankMark_->setVisible(true);
  back_->setVisible(false);
}

void TPCard::close() {
  face_->setVisible(false);
  rankMark_->setVisible(false);
  back_->setVisible(true);
}

// No flag is kept: the face's visibility is the state, so showing or hiding the face directly
// changes this answer too.
bool TPCard::isOpen() const {
  return face_->isVisible();
}

// The hidden pictures get the opacity as well, so a card turned in the middle of a fade looks
// equally faded on its other side.
void TPCard::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  face_->setOpacity(opacity);
  back_->setOpacity(opacity);
  rankMark_->setOpacity(opacity);
}
