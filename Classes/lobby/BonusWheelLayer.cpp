/*
 * Shows the daily bonus wheel, draws a prize and pays it together with a bonus for coming back on
 * consecutive days. The wheel rises from below the window on entry, and a press of the spin button
 * settles the final angle at once, before the animation starts. When the wheel has stopped and
 * sunk again, the results step works out the sector from that angle, credits the coins and stores
 * the day and streak. Result rows then slide in and count up the displayed total, and the layer
 * removes itself.
 */
#include "lobby/BonusWheelLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/UserDefault.h"
#include "ui/QVEffects.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kBigFont = "fonts/din_80.fnt";
constexpr const char* kFont = "fonts/din_40.fnt";
constexpr const char* kLastDayKey = "last_daily_bonus";
constexpr const char* kStreakKey = "daily_bonus_streak";
constexpr float kLabelRadius = 330;
constexpr float kSpinTime = 5;
// The spin and the snap take 5.5 s together, so kResultsAfter leaves the stopped wheel in view for
// one more second. Keep it above their sum when changing any of the three.
constexpr float kSnapTime = 0.5f;
constexpr float kResultsAfter = 6.5f;
constexpr float kLeaveAfter = 5;
constexpr float kRowHeight = 150;
constexpr float kRowGap = 10;  // between a row's text and its icon

engine::AudioEngine* audio() {
  return GameServices::audio();
}

// A row's text is right-aligned; in a narrow window a long one would run over the row's icon, so
// it shrinks to start beside it, keeping its right edge. (The title under the icon stays clear:
// the text's glyphs end above the foot of its line.)
void fitBeside(engine::Label* text, const engine::Node* icon) {
  // Both boxes are in the coordinates of the parent, so text and icon have to be siblings that are
  // already in place.
  const engine::Rect box = text->getBoundingBox();
  const engine::Rect other = icon->getBoundingBox();
  if (!box.intersectsRect(other)) return;
  // Assumes that the text is at scale 1. A box from 100 to 500 beside an icon ending at 150 gives
  // (500 - 150 - 10) / 400 = 0.85. The lower bound of 0 prevents a negative scale, which would
  // mirror the text.
  text->setScale(std::max(box.getMaxX() - other.getMaxX() - kRowGap, 0.0f) / box.size.width);
  // Scaling moves the right edge, so the text is put back using the box measured before it shrank.
  Position::position(text, box.getMaxX(), box.getMidY(), 1, 0.5f);
}

}  // namespace

BonusWheelLayer* BonusWheelLayer::create(int previousBonusDay) {
  return engine::create<BonusWheelLayer>(previousBonusDay);
}

// Rounds to a multiple of 30 degrees, so that the stopper points at the middle of a sector. A
// remainder up to 15 goes down and a larger one up: 735 becomes 720, 736 becomes 750. Expects a
// rotation that is not negative.
int BonusWheelLayer::snapped(int rotation) {
  const int c = rotation % 30;
  return c < 16 ? rotation - c : rotation + 30 - c;
}

// Label i sits at i * 30 degrees, so on the unturned wheel label 3 is at the top, under the
// stopper; that is the + 3. Each further 30 degrees brings up the next index: 750 % 360 = 30, 30 /
// 30 + 3 = 4. The result stays within 0 to 11.
int BonusWheelLayer::sectorAt(int rotation) {
  return ((rotation % 360) / 30 + 3) % 12;
}

bool BonusWheelLayer::init(int previousBonusDay) {
  if (!Layer::init()) return false;
  previousDay_ = previousBonusDay;
  window_ = engine::Director::getInstance()->getWinSize();
  setName("daily_wheel");

  background_ = engine::Sprite::create("onboarding/cards_texture.jpg");
  title_ = engine::Label::createWithBMFont(kBigFont, "DAILY BONUS");
  wheel_ = engine::Sprite::create("onboarding/wheel_bg.png");
  stopper_ = engine::Sprite::createWithSpriteFrameName("wheel_stopper.png");
  close_ = engine::MenuItemImage::createWithSpriteFrameNames("red_cross_normal.png", "red_cross_clicked.png");
  spin_ = engine::MenuItemImage::createWithSpriteFrameNames("wheel_spin.png", "wheel_spin.png");
  totalCaption_ = engine::Label::createWithBMFont(kBigFont, "TOTAL");
  coin_ = engine::Sprite::createWithSpriteFrameName("coin-medium.png");
  totalValue_ = engine::Label::createWithBMFont(kBigFont, "0", engine::TextHAlignment::Right);
  line_ = engine::Sprite::createWithSpriteFrameName("line.png");
  // Checked before anything is added or measured, as the layout below uses these pointers without
  // further tests.
  if (!background_ || !title_ || !wheel_ || !stopper_ || !close_ || !spin_ || !totalCaption_ || !coin_ ||
      !totalValue_ || !line_) {
    engine::log(engine::LogLevel::Error, "BonusWheelLayer: a picture or font of the wheel is missing");
    return false;
  }
  const float W = window_.width, H = window_.height;

  const Size picture = background_->getContentSize();
  // The larger ratio makes the picture cover the window in both directions, with the excess cut
  // off: 1024 x 768 in a window of 1366 x 768 is scaled by about 1.33.
  background_->setScale(std::max(W / picture.width, H / picture.height));
  addChild(background_);
  Position::position(background_, W / 2, H / 2, 0.5f, 0.5f);
  addChild(title_);
  Position::position(title_, W / 2, H - 30, 0.5f, 1);

  container_ = engine::Node::create();
  const Size wheelSize = wheel_->getContentSize();
  container_->setContentSize(wheelSize);
  addChild(container_);
  container_->addChild(wheel_);
  Position::parent(wheel_, 50, 50, 0.5f, 0.5f);
  container_->addChild(stopper_, 1);
  Position::position(stopper_, wheelSize.width / 2, wheelSize.height + 10, 0.5f, 1);
  // The top edge starts at the bottom of the window; onEnter moves the wheel up from here.
  Position::position(container_, W / 2, 0, 0.5f, 1);

  const Vec2 centre(wheelSize.width / 2, wheelSize.height / 2);
  for (int i = 0; i < 12; ++i) {
    engine::Label* label = engine::Label::createWithBMFont("deprecated/arial_black-64.fnt",
                                                           Utils::currency(kPrizes[static_cast<size_t>(i)]));
    if (!label) return false;
    const double angle = i * 30 * std::numbers::pi / 180;
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(centre.x + kLabelRadius * static_cast<float>(std::cos(angle)),
                       centre.y + kLabelRadius * static_cast<float>(std::sin(angle)));
    // The left end of the text sits near the rim and the text runs towards the centre. Label 3, at
    // the top, gets 180 - 90 = 90 degrees and reads downwards.
    label->setRotation(180.0f - 30.0f * i);
    wheel_->addChild(label);
    labels_[static_cast<size_t>(i)] = label;
  }

  close_->setCallback([this](engine::Ref* sender) { crossClicked(sender); });
  close_->setName("daily_wheel_close");
  spin_->setCallback([this](engine::Ref* sender) { spinBtnClicked(sender); });
  spin_->setName("daily_wheel_spin");
  spin_->setVisible(false);
  engine::Menu* menu = engine::Menu::create({close_.get(), spin_.get()});
  menu->setPosition(0, 0);
  addChild(menu, 2);
  Position::position(close_, W - 10, H - 10, 1, 1);

  addChild(totalCaption_);
  Position::position(totalCaption_, 150, 238, 0, 0.5f);
  coin_->setScale(0.7f);
  addChild(coin_);
  Position::position(coin_, W - 150, 250, 1, 0.5f);
  addChild(totalValue_);
  line_->setScaleX((W - 300) / line_->getContentSize().width);
  addChild(line_);
  Position::position(line_, W / 2, 300, 0.5f, 0.5f);
  for (engine::Node* node : {static_cast<engine::Node*>(totalCaption_.get()), static_cast<engine::Node*>(coin_.get()),
                             static_cast<engine::Node*>(totalValue_.get()), static_cast<engine::Node*>(line_.get())}) {
    node->setVisible(false);
  }
  return true;
}

void BonusWheelLayer::onEnter() {
  Layer::onEnter();
  barrier_ = engine::EventListenerTouchOneByOne::create();
  // Claims and swallows touches, so that nothing behind the layer reacts while it is open. onExit
  // removes the listener, so entering again does not add a second one.
  barrier_->setSwallowTouches(true);
  barrier_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);

  // After a spin the wheel is not raised again when the layer re-enters the scene.
  if (spun_) return;
  const float rise = container_->getContentSize().height - kRaise;
  container_->runAction(engine::Sequence::create(
      engine::EaseExponentialOut::create(engine::MoveBy::create(1, Vec2(0, rise))), engine::CallFunc::create([this] {
        spin_->setVisible(true);
        // The button belongs to the menu and does not travel with the container, so it is placed
        // only once the wheel has arrived.
        Position::relative(spin_, container_, 50, 50, 0.5f, 0.5f);
        spin_->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.4f, 1.2f), engine::ScaleTo::create(0.5f, 1))));
      })));
}

void BonusWheelLayer::onExit() {
  getEventDispatcher()->removeEventListener(barrier_);
  barrier_ = nullptr;
  Layer::onExit();
}

void BonusWheelLayer::spinBtnClicked(engine::Ref*) {
  // One spin for each layer: a second press would draw another angle and queue a second payout.
  if (spun_) return;
  spun_ = true;
  spin_->stopAllActions();
  spin_->setVisible(false);
  if (engine::AudioEngine* a = audio()) a->playEffect("sound/spin_wheel.mp3");
  const float W = window_.width;
  const float rise = container_->getContentSize().height - kRaise;
  container_->stopAllActions();
  // Sets the exact height at which the rise ends, so that the later move by -rise brings the top
  // edge back to 0.
  Position::position(container_, W / 2, rise, 0.5f, 1);

  std::uniform_int_distribution<int> degrees(0, 360);
  // Two full turns plus 0 to 360 degrees. A turn of 946 leaves remainder 16 and snaps to 960, so
  // the wheel turns 946 degrees in 5 s, then 14 more in 0.5 s, and sectorAt(960) gives 240 / 30 +
  // 3 = 11.
  const int turn = 720 + degrees(engine::randomEngine());
  // Kept for showResults, which derives the prize from this number and not from the sprite. It has
  // to equal the sum of the two rotations below, or the wheel would show a different prize from
  // the one paid.
  rotation_ = snapped(turn);
  wheel_->runAction(engine::Sequence::create(
      engine::EaseExponentialOut::create(engine::RotateBy::create(kSpinTime, static_cast<float>(turn))),
      engine::RotateBy::create(kSnapTime, static_cast<float>(rotation_ - turn)), engine::CallFunc::create([] {
        if (engine::AudioEngine* a = audio()) a->stopAllEffects();
      })));
  // showResults runs 7.5 s after the press: the delay of 6.5 s and 1 s of sinking. Nothing is
  // credited before that.
  container_->runAction(engine::Sequence::create(
      engine::DelayTime::create(kResultsAfter),
      engine::EaseExponentialOut::create(engine::MoveBy::create(1, Vec2(0, -rise))),
      engine::CallFunc::create([this] { showResults(); })));
}

void BonusWheelLayer::crossClicked(engine::Ref*) {
  if (engine::AudioEngine* a = audio()) a->playEffect("sound/click_soft.mp3");
  // Removal can drop the last reference while this method is still running, so the layer holds
  // itself until the method returns.
  engine::RefPtr<BonusWheelLayer> keepAlive(this);
  removeFromParent();
}

void BonusWheelLayer::showResults() {
  const int sector = sectorAt(rotation_);
  const int prize = kPrizes[static_cast<size_t>(sector)];
  engine::log(engine::LogLevel::Debug, "WHEEL STOPPED AT %d amount %d", sector, prize);
  addRow("wheel_icon.png", "WHEEL BONUS", Utils::fullCurrency(prize), prize, 0);

  engine::UserDefault& store = GameServices::userDefault();
  const int today = Utils::getEpochDay();
  // The streak grows only if the last bonus was taken yesterday: with 3 stored it becomes 4. A
  // longer gap, or a bonus already taken today, starts again at 1. The stored value has to be read
  // before it is overwritten below.
  const int streak = previousDay_ == today - 1 ? store.getIntegerForKey(kStreakKey, 1) + 1 : 1;
  char text[64];
  std::snprintf(text, sizeof text, "%d X %d = %d", streak, kReturnBonus, streak * kReturnBonus);
  addRow("calender_icon.png", "RETURN BONUS", text, int64_t{streak} * kReturnBonus, 1);

  // Paid from the computed amounts and not from total_, which only feeds the display and grows as
  // the rows land. A row that could not be built therefore does not reduce the payout.
  User::getInstance()->addCoins(prize + int64_t{streak} * kReturnBonus);
  store.setIntegerForKey(kStreakKey, streak);
  store.setIntegerForKey(kLastDayKey, today);
  store.flush();

  for (engine::Node* node : {static_cast<engine::Node*>(totalCaption_.get()), static_cast<engine::Node*>(coin_.get()),
                             static_cast<engine::Node*>(totalValue_.get()), static_cast<engine::Node*>(line_.get())}) {
    node->setVisible(true);
  }
  Position::relative(totalValue_, coin_, 0, 50, 1, 0.5f);
  Position::shift(totalValue_, -10, -12);
  if (QVEffects* effects = QVEffects::getInstance()) effects->coins(4, 500, 100);

  // The second row lands after 2 s and its pulse ends at 3 s, so the 5 s wait leaves time to read
  // the total before the layer slides out.
  runAction(engine::Sequence::create(engine::DelayTime::create(kLeaveAfter),
                                     engine::EaseExponentialOut::create(engine::MoveBy::create(1, Vec2(0, -768))),
                                     engine::CallFunc::create([this] {
                                       engine::RefPtr<BonusWheelLayer> keepAlive(this);
                                       removeFromParent();
                                     })));
}

void BonusWheelLayer::addRow(const std::string& icon, const std::string& title, const std::string& text,
                             int64_t amount, float delay) {
  const float W = window_.width, H = window_.height;
  engine::Node* row = engine::Node::create();
  row->setContentSize(Size(W - 300, kRowHeight));
  engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(icon);
  engine::Label* caption = engine::Label::createWithBMFont(kFont, title);
  engine::Label* value = engine::Label::createWithBMFont(kBigFont, text);
  // Leaves before rows_ is raised, so a row that cannot be built leaves no gap, and its amount is
  // not added to the displayed total.
  if (!picture || !caption || !value) return;
  row->addChild(picture);
  Position::parent(picture, 0, 50, 0, 0.5f);
  Position::shift(picture, 20, 20);
  caption->setScale(0.8f);
  row->addChild(caption);
  Position::relative(caption, picture, 50, 0, 0.5f, 1);
  Position::shift(caption, 0, -5);
  row->addChild(value);
  Position::parent(value, 100, 50, 1, 0.5f);
  Position::shift(value, -20, 0);
  fitBeside(value, picture);
  addChild(row, 1);
  // The right edge starts at x = 0, out of sight on the left. The move by W - 150 brings it to W -
  // 150, and the width of W - 300 puts the left edge at 150. With H = 768 the first row is centred
  // at 568 and the second at 418.
  Position::position(row, 0, H - 200 - kRowHeight * rows_, 1, 0.5f);
  ++rows_;

  row->runAction(engine::Sequence::create(
      engine::DelayTime::create(delay), engine::EaseExponentialIn::create(engine::MoveBy::create(1, Vec2(W - 150, 0))),
      engine::CallFunc::create([this, amount] {
        total_ += static_cast<uint64_t>(amount);
        totalValue_->setString(Utils::fullCurrency(static_cast<double>(total_)));
        // The new text has a different width, so the label is set against the coin again to keep
        // its right edge beside it.
        Position::relative(totalValue_, coin_, 0, 50, 1, 0.5f);
        Position::shift(totalValue_, -10, -12);
        totalValue_->runAction(engine::Repeat::create(
            engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.2f), engine::ScaleTo::create(0.25f, 1)), 2));
      })));
}
