/*
 * Builds a page that does not change after init: the sheet is loaded, eight pictures are made from
 * its frames and added as children, and they are then laid out in two chains. The first card and
 * the first rule are placed against the page, and each later one against its predecessor. The
 * fields are plain pointers to children that the page itself holds.
 */
#include "rummy/RummyTutorialLayer.h"

#include <string>

#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

RummyTutorialLayer* RummyTutorialLayer::create(com::quorvinlabs::RummyGameType variant, bool closeButton, bool modal,
                                               int opacity) {
  return engine::create<RummyTutorialLayer>(variant, closeButton, modal, opacity);
}

engine::Sprite* RummyTutorialLayer::addPicture(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite) addChild(sprite);
  return sprite;
}

bool RummyTutorialLayer::init(com::quorvinlabs::RummyGameType, bool closeButton, bool modal, int opacity) {
  if (!TutorialBase::init(opacity, closeButton, modal)) return false;
  // Must come before the pictures are made, because they are looked up by frame name.
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);

  logo_ = addPicture("tut_logo.png");
  for (size_t i = 0; i < cards_.size(); ++i) cards_[i] = addPicture(("tut_card_" + std::to_string(i) + ".png").c_str());
  for (size_t i = 0; i < rules_.size(); ++i) rules_[i] = addPicture(("tut_rule_" + std::to_string(i) + ".png").c_str());
  // All eight are checked before any layout, so one missing picture fails init instead of reaching
  // the placing calls as null.
  bool complete = logo_ != nullptr;
  for (engine::Sprite* sprite : cards_) complete = complete && sprite;
  for (engine::Sprite* sprite : rules_) complete = complete && sprite;
  if (!complete) {
    engine::log(engine::LogLevel::Error, "RummyTutorialLayer: the pictures of %s are missing", kSheet);
    return false;
  }

  Position::parent(logo_, 50, 100, 0.5f, 1);
  Position::shift(logo_, 62, -25);
  // The example hands down the left side, each under the one before.
  Position::parent(cards_[0], 0, 100, 0, 1);
  Position::shift(cards_[0], 2, -80);
  // Runs upwards from 1 because each card is placed from one already in position; shifting card 0
  // therefore moves the whole column.
  for (size_t i = 1; i < cards_.size(); ++i) {
    Position::relative(cards_[i], cards_[i - 1], 50, 0, 0.5f, 1);
    Position::shift(cards_[i], 2, -55);
  }
  // The rules down the right side, their left edges aligned.
  Position::parent(rules_[0], 100, 100, 1, 1);
  Position::shift(rules_[0], -55, -148);
  for (size_t i = 1; i < rules_.size(); ++i) {
    Position::relative(rules_[i], rules_[i - 1], 0, 0, 0, 1);
    Position::shift(rules_[i], 0, -75);
  }
  return true;
}
