#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"
#include "table/Card.h"

namespace engine {
class Sprite;
}

enum class TPCardStyle : int { Small = 0, Normal = 1, Big = 2 };

// The picture of one card at the tables: the suit face, the card back and the rank mark (a label,
// or the joker mark for values of 15 and above). It is made face down; opening and closing switch
// the pictures at once, and the seats and the table move, fade or scale the node themselves.
class TPCard : public engine::Node {
 public:
  // Null when the card is null, the text is not a card, or the art is missing.
  static TPCard* create(Card* card, TPCardStyle style);
  static TPCard* create(const std::string& text, TPCardStyle style);

  using Node::init;
  bool init(Card* card, TPCardStyle style);

  // Nominal sizes for layout: small 40 x 60, normal 85 x 125, big 122 x 180; 0 x 0 otherwise.
  static engine::Size getSize(TPCardStyle style);

  void open();
  void close();
  bool isOpen() const;

  void setSelected(bool selected) { selected_ = selected; }
  bool isSelected() const { return selected_; }

  std::string spec() const { return card_->spec(); }
  Card* getCard() const { return card_.get(); }
  TPCardStyle getStyle() const { return style_; }

  engine::Sprite* getFace() const { return face_; }
  engine::Sprite* getBack() const { return back_; }
  engine::Node* getRankMark() const { return rankMark_; }

  void setOpacity(uint8_t opacity) override;

  // The text of the rank mark: 2 to 10 in decimal, J, Q, K, A for 0 and 14, empty above 15.
  static std::string rankText(int value);

 private:
  engine::Node* makeRankMark() const;
  void placeRankMark();

  engine::RefPtr<Card> card_;
  TPCardStyle style_ = TPCardStyle::Normal;
  engine::Sprite* face_ = nullptr;
  engine::Sprite* back_ = nullptr;
  engine::Node* rankMark_ = nullptr;
  bool selected_ = false;
};
