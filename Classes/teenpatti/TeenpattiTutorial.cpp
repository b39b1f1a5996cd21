/*
 * Builds a rules screen from a fixed table that maps a variant number to a logo and a paragraph.
 * init stores the variant, stacks the hand pictures down the left, then sets the logo and text in
 * the space that remains on the right. That space is measured from the first hand picture, so the
 * ranking has to be built first. A missing picture or font makes init return false, while a
 * variant with no table entry gives a screen with the ranking alone.
 */
#include "teenpatti/TeenpattiTutorial.h"

#include <string>

#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using com::quorvinlabs::TeenpattiGameType;

namespace {

struct VariantInfo {
  const char* logo;
  const char* text;
};

// Indexed by the variant; variant 3 has neither.
constexpr VariantInfo kVariants[] = {
    {"logo_classic.png", "The Classic. Play blind, do sideshows or force others into dropping with your Chaals."},
    {"logo_ak47.png", "A,K,4 and 7 are jokers. Use them as any card to make your hand"},
    {"logo_muflis.png", "Worst hand is the best hand. The hand ranks are exactly opposite as in normal Teenpatti."},
    {nullptr, nullptr},
    {"logo_hukam.png",
     "A card is drawn at the start of round and it acts as Joker. We call it Hukam. Every card with same value as the "
     "Hukam is also Joker."},
    {"logo_high_joker.png",
     "Treat highest card in your hand as Joker. All other cards with same value also become jokers."},
    {"logo_low_joker.png", "Treat lowest card in your hand as Joker. All other cards with same value also become jokers."},
    {"logo_royal.png", "The deck contains only 20 cards of 10,J,Q,K,A of all suits."},
};

// Callers may pass any int; a number outside the table gives null instead of a read past its end.
const VariantInfo* info(int variant) {
  if (variant < 0 || variant >= static_cast<int>(std::size(kVariants))) return nullptr;
  return &kVariants[variant];
}

}  // namespace

const char* TeenpattiTutorial::logoFrame(int variant) {
  const VariantInfo* v = info(variant);
  return v ? v->logo : nullptr;
}

const char* TeenpattiTutorial::description(int variant) {
  const VariantInfo* v = info(variant);
  return v ? v->text : nullptr;
}

TeenpattiTutorial* TeenpattiTutorial::create(TeenpattiGameType variant, bool closeButton, bool modal, int opacity) {
  return engine::create<TeenpattiTutorial>(variant, closeButton, modal, opacity);
}

bool TeenpattiTutorial::init(TeenpattiGameType variant, bool closeButton, bool modal, int opacity) {
  if (!TutorialBase::init(opacity, closeButton, modal)) return false;
  // Both builders read variant_, so it is set before them. The || keeps their order, and
  // buildVariantInfo does not run once buildRanking has failed.
  variant_ = variant;
  if (!buildRanking() || !buildVariantInfo()) {
    engine::log(engine::LogLevel::Error, "TeenpattiTutorial: the rules pictures or font are missing");
    return false;
  }
  return true;
}

bool TeenpattiTutorial::buildRanking() {
  title_ = engine::Sprite::createWithSpriteFrameName("hand_ranking.png");
  marker_ = engine::Sprite::createWithSpriteFrameName("highest_lowest.png");
  if (!title_ || !marker_) return false;
  addChild(title_);
  Position::parent(title_, 0, 100, 0, 1);
  Position::shift(title_, 15, -33);
  addChild(marker_);
  Position::relative(marker_, title_, 50, 0, 0.5f, 1);
  Position::shift(marker_, 0, -26);

  const bool reversed = variant_ == com::quorvinlabs::TEENPATTI_MUFLIS;
  const engine::Node* above = marker_;
  for (int row = 0; row < kHands; ++row) {
    // Muflis turns the order round: with six hands, row 0 takes picture 5 and row 5 takes picture
    // 0. hands_ stays indexed by the row on screen, not by the picture number.
    const int n = reversed ? kHands - 1 - row : row;
    engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("tut_card_" + std::to_string(n) + ".png");
    if (!hand) return false;
    addChild(hand);
    Position::relative(hand, above, 50, 0, 0.5f, 1);
    Position::shift(hand, 0, row == 0 ? -12 : -13);
    hands_[static_cast<size_t>(row)] = hand;
    above = hand;
  }
  return true;
}

bool TeenpattiTutorial::buildVariantInfo() {
  const VariantInfo* v = info(variant_);
  // Having no logo is not an error: returning true keeps the overlay, with logo_ and description_
  // left null.
  if (!v || !v->logo) return true;
  logo_ = engine::Sprite::createWithSpriteFrameName(v->logo);
  if (!logo_) return false;
  // The logo stands in the middle of the strip right of the pictures, its foot at half height.
  const float right = hands_[0]->getBoundingBox().getMaxX();
  const float width = engine::Director::getInstance()->getWinSize().width;
  addChild(logo_);
  Position::position(logo_, right + (width - right) / 2, getContentSize().height / 2, 0.5f, 0);

  // With a window 1280 wide and pictures ending at x = 400, the strip is 880 wide: the logo
  // centres on 840 and the text wraps at 800, which leaves 40 on either side.
  description_ = engine::Label::createWithBMFont("fonts/din_40.fnt", v->text, engine::TextHAlignment::Center,
                                                 width - right - 80);
  if (!description_) return false;
  addChild(description_);
  Position::relative(description_, logo_, 50, 0, 0.5f, 1);
  Position::shift(description_, 0, -20);
  return true;
}
