#pragma once

#include "engine/base/Vec2.h"
#include "table/TPSeat.h"

// The local player's seat at the Teen Patti table: two and a half avatars wide, big cards on its
// right, and an avatar that slides to the left while cards are in hand.
class TPFocusSeat : public TPSeat {
 public:
  static TPFocusSeat* create();
  bool init() override;

  void openSeat() override;
  void removeCards() override;
  using TPSeat::showCards;
  void showCards(int count) override;
  void showCards(const std::string& hand) override;

  TPCardStyle getCardStyle() const override { return TPCardStyle::Big; }
  engine::Vec2 getCardsCenter() const override { return {0.75f * getContentSize().width, 70}; }
  float getCardSpacing() const override { return 24; }

  void alignLeft();
  void alignCenter();

 private:
  void slideAvatar(const engine::Vec2& place);
  void placeStatusBubble(float x, float ax);

  bool placed_ = false;  // the avatar's places are known (the base build runs openSeat first)
  engine::Vec2 centrePlace_;
  engine::Vec2 leftPlace_;
};
