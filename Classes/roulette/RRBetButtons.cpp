/*
 * Builds a row of chip sprites with value labels, followed by the repeat and clear sprites, and
 * turns a touch on the row into the action of the nearest item. init() creates the sprites, then
 * setMinBet() writes the values and layout() places everything; later changes to spacing or chip
 * count show only after another layout(). The touch handlers share one item numbering through
 * nearestItem() and itemSprite(). In toggle mode a chip is reported on press and stays marked,
 * otherwise it is reported on release. The listener exists between onEnter() and onExit().
 */
#include "roulette/RRBetButtons.h"

#include <algorithm>
#include <string>

#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "table/TableSound.h"

using engine::Vec2;

namespace {

// Opacity doubles as the enabled state of the repeat and clear sprites: the touch handlers compare
// against this exact value, so fading those sprites by other means also disables them.
constexpr int kEnabledOpacity = 255;
constexpr int kDimmedOpacity = 100;
constexpr int kChipCount = 4;
constexpr float kLabelWidth = 60;
constexpr float kLabelHeight = 300;

// The bounding box is in the parent's space, so for the row's children the centre can be compared
// directly with a point in the row's node space.
Vec2 centreOf(const engine::Node* node) {
  const engine::Rect box = node->getBoundingBox();
  return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
}

}  // namespace

RRBetButtons* RRBetButtons::create() {
  return engine::create<RRBetButtons>();
}

// onExit() resets the pointer, so this removal applies only when a listener is still registered at
// destruction.
RRBetButtons::~RRBetButtons() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
}

bool RRBetButtons::init() {
  if (!Node::init()) return false;
  selectionGlow_ = engine::Sprite::createWithSpriteFrameName("chip_glow.png");
  pressGlow_ = engine::Sprite::createWithSpriteFrameName("chip_glow.png");
  if (!selectionGlow_ || !pressGlow_) return false;
  // The glows are added before the chips, so at equal z-order they are drawn behind them.
  for (engine::Sprite* glow : {selectionGlow_, pressGlow_}) {
    glow->setVisible(false);
    addChild(glow);
  }
  toggleMode_ = false;
  // addBet() returns silently when a sprite or label cannot be made; the chip count check below is
  // what turns that into a failed init.
  for (int i = 0; i < kChipCount; ++i) addBet();
  repeat_ = engine::Sprite::createWithSpriteFrameName("chip_repeat.png");
  clear_ = engine::Sprite::createWithSpriteFrameName("chip_remove.png");
  if (static_cast<int>(chips_.size()) != kChipCount || !repeat_ || !clear_) return false;
  addChild(repeat_);
  addChild(clear_);
  spacing_ = 0;
  setMinBet(1);
  layout();
  return true;
}

// The new chip reads "0" and has no position yet; setMinBet() and layout() must run afterwards to
// give it both. The four images repeat, so a fifth chip (k = 4) uses chip_0.png again.
void RRBetButtons::addBet() {
  const int k = static_cast<int>(chips_.size());
  engine::Sprite* chip = engine::Sprite::createWithSpriteFrameName("chip_" + std::to_string(k % 4) + ".png");
  engine::Label* label = engine::Label::createWithBMFont("roulette/belwe-40.fnt", "0");
  if (!chip || !label) return;
  addChild(chip);
  const engine::Size size = chip->getContentSize();
  label->setPosition(size.width / 2, size.height / 2);
  chip->addChild(label);
  chips_.push_back(chip);
  labels_.push_back(label);
  fitLabel(k);
}

// Every value must fit on its chip, not only the "0" the chip starts with.
void RRBetButtons::fitLabel(int index) {
  engine::Label* label = labels_[static_cast<size_t>(index)];
  const engine::Size size = label->getContentSize();
  float scale = 1;
  // The scale starts at 1 and can only shrink: a label 120 wide gets 60 / 120 = 0.5, one 40 wide
  // keeps 1. The checks for zero size avoid a division by zero.
  if (size.width > 0) scale = std::min(scale, kLabelWidth / size.width);
  if (size.height > 0) scale = std::min(scale, kLabelHeight / size.height);
  label->setScale(scale);
}

void RRBetButtons::setMinBet(int64_t bet) {
  minBet_ = bet;
  for (int i = 0; i < getChipCount(); ++i) {
    labels_[static_cast<size_t>(i)]->setString(Utils::currency(static_cast<double>(getBet(i))));
    fitLabel(i);
  }
}

// A negative minimum is raised to 0 first, since the cast to unsigned would turn it into a huge
// value. With a minimum of 10, index 0 gives 10 and index 2 applies two steps.
int64_t RRBetButtons::getBet(int index) const {
  uint64_t value = static_cast<uint64_t>(std::max<int64_t>(minBet_, 0));
  for (int i = 0; i < index; ++i) value = Utils::nextBet(value);
  return static_cast<int64_t>(value);
}

void RRBetButtons::layout() {
  if (chips_.empty()) return;
  const engine::Size chip = chips_.front()->getContentSize();
  const float n = static_cast<float>(chips_.size());
  // Room for n chips plus two buttons, with n + 1 gaps: 4 chips 80 wide and spacing 10 give 6 * 80
  // + 5 * 10 = 530. Touches are tested against this size.
  setContentSize(engine::Size((n + 2) * chip.width + (n + 1) * spacing_, chip.height));
  for (size_t i = 0; i < chips_.size(); ++i) {
    chips_[i]->setPosition(static_cast<float>(i) * (chip.width + spacing_) + chip.width / 2, chip.height / 2);
  }
  const engine::Rect last = chips_.back()->getBoundingBox();
  repeat_->setPosition(last.getMaxX() + spacing_ + repeat_->getContentSize().width / 2, chip.height / 2);
  // Needs the repeat sprite already placed, as its right edge is the starting point.
  clear_->setPosition(repeat_->getBoundingBox().getMaxX() + spacing_ + clear_->getContentSize().width / 2,
                      chip.height / 2);
  if (toggleMode_) selectItem(selected_);
}

// The flag is set before selectItem(), which does nothing while toggle mode is off. Switching on
// goes back to chip 0 without calling onBetSelected.
void RRBetButtons::setToggleMode(bool on) {
  toggleMode_ = on;
  selectionGlow_->setVisible(on);
  if (on) selectItem(0);
}

void RRBetButtons::selectItem(int index) {
  if (!toggleMode_ || index < 0 || index >= getChipCount()) return;
  selected_ = index;
  selectionGlow_->setPosition(chips_[static_cast<size_t>(index)]->getPosition());
}

void RRBetButtons::setRepeatEnabled(bool enabled) {
  repeat_->setOpacity(enabled ? kEnabledOpacity : kDimmedOpacity);
}

void RRBetButtons::setClearEnabled(bool enabled) {
  clear_->setOpacity(enabled ? kEnabledOpacity : kDimmedOpacity);
}

// The numbering differs from the order on screen: clear is item n although it stands to the right
// of repeat, item n + 1.
engine::Sprite* RRBetButtons::itemSprite(int item) const {
  const int n = getChipCount();
  if (item < n) return chips_[static_cast<size_t>(item)];
  return item == n ? clear_ : repeat_;
}

int RRBetButtons::nearestItem(const Vec2& p) const {
  int best = 0;
  float bestDistance = p.distance(centreOf(itemSprite(0)));
  for (int item = 1; item < getChipCount() + 2; ++item) {
    const float distance = p.distance(centreOf(itemSprite(item)));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = item;
    }
  }
  return best;
}

void RRBetButtons::onEnter() {
  Node::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return touchBegan(t, e); };
  touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { touchEnded(t, e); };
  touchListener_->onTouchCancelled = [this](engine::Touch*, engine::Event*) {
    selectionGlow_->setVisible(toggleMode_);
    pressGlow_->setVisible(false);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void RRBetButtons::onExit() {
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  touchListener_.reset();
  Node::onExit();
}

bool RRBetButtons::touchBegan(engine::Touch* touch, engine::Event* event) {
  if (!isVisible() || !enabled_ || !getParent()) return false;
  // The bounding box is in the parent's space, so the touch is converted by the parent here and by
  // this node for nearestItem().
  if (!getBoundingBox().containsPoint(getParent()->convertTouchToNodeSpace(touch))) return false;
  event->stopPropagation();
  const int item = nearestItem(convertTouchToNodeSpace(touch));
  engine::Sprite* sprite = itemSprite(item);
  if (item < getChipCount()) {
    if (toggleMode_) {
      selectItem(item);
      if (onBetSelected) onBetSelected(getBet(item));
    } else {
      selectionGlow_->setPosition(sprite->getPosition());
      selectionGlow_->setVisible(true);
    }
  } else if (sprite->getOpacity() == kEnabledOpacity) {
    pressGlow_->setPosition(sprite->getPosition());
    pressGlow_->setVisible(true);
  }
  return true;
}

// The item is looked up again at the release point, so sliding from one chip to another before
// letting go reports the second one. Toggle mode has already reported its chip on press.
void RRBetButtons::touchEnded(engine::Touch* touch, engine::Event*) {
  const int item = nearestItem(convertTouchToNodeSpace(touch));
  const int n = getChipCount();
  if (!toggleMode_) {
    selectionGlow_->setVisible(false);
    if (item < n && onBetSelected) onBetSelected(getBet(item));
  }
  pressGlow_->setVisible(false);
  const bool active = itemSprite(item)->getOpacity() == kEnabledOpacity;
  if (item == n && active && onClear) onClear();
  if (item == n + 1 && active && onRepeat) onRepeat();
  playTableSound("sound/click_soft.mp3");
}
