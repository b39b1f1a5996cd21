/*
 * Keeps the avatar in the middle of the seat while it is without cards and slides it to the left
 * edge when some are shown. Dealing and clearing run the base seat's work first and then one of
 * the two align methods, which move the avatar and the status bubble together.
 */
#include "table/TPFocusSeat.h"

#include "core/Position.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/MoveTo.h"
#include "engine/base/Create.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"

TPFocusSeat* TPFocusSeat::create() {
  return engine::create<TPFocusSeat>();
}

bool TPFocusSeat::init() {
  if (!TPSeat::init()) return false;
  const engine::Size avatar = avatar_->getContentSize();
  setContentSize(engine::Size(2.5f * avatar.width, avatar.height));
  const engine::Size size = getContentSize();
  // With an avatar 100 wide the seat is 250 wide, the centre lies at 125 and the left place at 50.
  centrePlace_ = engine::Vec2(size.width / 2, size.height / 2);
  leftPlace_ = engine::Vec2(avatar.width / 2, size.height / 2);
  placed_ = true;
  emptySeat_->setPosition(centrePlace_);
  nameLabel_->setPositionX(size.width / 2);
  Position::parent(statusBubble_, 50, 25, 0.5f, 0.5f);
  avatar_->setPosition(centrePlace_);
  alignCenter();
  return true;
}

void TPFocusSeat::openSeat() {
  TPSeat::openSeat();
  alignCenter();
}

void TPFocusSeat::removeCards() {
  TPSeat::removeCards();
  alignCenter();
}

void TPFocusSeat::showCards(int count) {
  TPSeat::showCards(count);
  // The base decides what is shown; if no card came of it, the avatar stays where it is.
  if (numCards() > 0) alignLeft();
}

void TPFocusSeat::showCards(const std::string& hand) {
  TPSeat::showCards(hand);
  if (numCards() > 0) alignLeft();
}

void TPFocusSeat::alignLeft() {
  slideAvatar(leftPlace_);
  // Beside the cards the status bubble ends where the avatar ends, so that it stays off them.
  placeStatusBubble(leftPlace_.x + avatar_->getContentSize().width / 2, 1);
}

void TPFocusSeat::alignCenter() {
  slideAvatar(centrePlace_);
  placeStatusBubble(centrePlace_.x, 0.5f);
}

void TPFocusSeat::placeStatusBubble(float x, float ax) {
  // Only x and the horizontal anchor change: the bubble's present middle height is passed back in.
  Position::position(statusBubble_, x, statusBubble_->getBoundingBox().getMidY(), ax, 0.5f);
}

void TPFocusSeat::slideAvatar(const engine::Vec2& place) {
  if (!placed_) return;
  // Two slides at once would pull the avatar to different places, so the latest call wins.
  avatar_->stopAllActions();
  avatar_->runAction(engine::EaseIn::create(engine::MoveTo::create(0.5f, place), 0.5f));
}
