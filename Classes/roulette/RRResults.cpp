/*
 * Keeps a column of the latest roulette numbers, one label each, coloured and indented by kind.
 * addNumber appends a label to labels_ and calls layout, which drops the oldest ones beyond
 * capacity_, spaces the rest down from the top and makes the last one blink. capacity_ comes from
 * the height in setContentSize, so a size must be set before numbers are added; init does this.
 */
#include "roulette/RRResults.h"

#include <cmath>

#include "engine/actions/Blink.h"
#include "engine/actions/RepeatForever.h"
#include "engine/base/Create.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"

using engine::Vec2;

RRResults* RRResults::create(RouletteGametype type) {
  return engine::create<RRResults>(type);
}

bool RRResults::init(RouletteGametype type) {
  if (!Node::init()) return false;
  type_ = type;
  background_ = engine::Scale9Sprite::createWithSpriteFrameName("recent_bg.png", engine::Rect(10, 10, 40, 347));
  title_ = engine::Label::createWithSystemFont("RESULTS", "Helvetica-Bold", 15);
  if (!background_ || !title_) return false;
  background_->setAnchorPoint(Vec2(0, 0));
  addChild(background_);
  title_->setAnchorPoint(Vec2(0.5f, 0));
  addChild(title_);
  setContentSize(engine::Size(90, 500));
  return true;
}

void RRResults::setContentSize(const engine::Size& size) {
  Node::setContentSize(size);
  if (!background_) return;
  background_->setContentSize(size);
  title_->setPosition(size.width / 2, size.height);
  // At the initial height of 500 this gives (500 - 20) / 40 = 12 rows.
  capacity_ = static_cast<int>(std::floor((size.height - 20) / kRowHeight));
}

void RRResults::addNumber(int n) {
  engine::Label* label = engine::Label::createWithBMFont("roulette/lcddot_60.fnt", roulette::numberText(n));
  if (!label) return;
  const float width = getContentSize().width;
  // The zeros are taken out first, so the colour test sees just the numbers from 1 up.
  if (n == 0 || n == roulette::kDoubleZero) {
    label->setColor(engine::Color3B(0, 255, 0));
    label->setAnchorPoint(Vec2(0.5f, 1));
    label->setPositionX(width / 2);
  } else if (roulette::isBlack(n, type_)) {
    label->setColor(engine::Color3B(255, 255, 0));
    label->setAnchorPoint(Vec2(0, 1));
    label->setPositionX(width / 2 - 8);
  } else {
    label->setColor(engine::Color3B(255, 0, 0));
    label->setAnchorPoint(Vec2(0, 1));
    label->setPositionX(12);
  }
  addChild(label);
  labels_.push_back(label);
  layout();
}

void RRResults::layout() {
  // The test for empty matters when the strip is lower than 20: capacity_ is then negative, and
  // the size test alone would never end the loop.
  while (static_cast<int>(labels_.size()) > capacity_ && !labels_.empty()) {
    labels_.front()->removeFromParent();
    labels_.erase(labels_.begin());
  }
  // The label that was newest until now must stop before the new one starts, or both would blink.
  stopBlinking();
  const float top = getContentSize().height;
  // Labels hang by their top edge: at height 500 the first row is at 490, the second at 450.
  for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setPositionY(top - (i * kRowHeight + 10));
  if (!labels_.empty()) labels_.back()->runAction(engine::RepeatForever::create(engine::Blink::create(1, 1)));
}

void RRResults::clear() {
  for (engine::Label* label : labels_) label->removeFromParent();
  labels_.clear();
}

void RRResults::stopBlinking() {
  for (engine::Label* label : labels_) {
    label->stopAllActions();
    // A blink can be stopped in its hidden phase, which would leave the number invisible.
    label->setVisible(true);
  }
}
