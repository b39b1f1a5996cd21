/*
 * Draws a panel with an amount in the middle and a caption below it, and runs the amount up or
 * down to a new value. init builds the children and setContentSize places them. setAmount works
 * out a rate and starts a timer, and count then moves shown_ on each tick until it meets target_.
 * shown_ is kept between counts, so a new count starts from the value reached so far.
 */
#include "roulette/RRLabel.h"

#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"

using engine::Vec2;

RRLabel* RRLabel::create() {
  return engine::create<RRLabel>();
}

bool RRLabel::init() {
  if (!Node::init()) return false;
  background_ = engine::Scale9Sprite::createWithSpriteFrameName("labelbg.png", engine::Rect(10, 10, 105, 21));
  caption_ = engine::Label::createWithSystemFont("LABEL", "Helvetica-Bold", 24);
  amount_ = engine::Label::createWithSystemFont("1.5K", "Helvetica-Bold", 32);
  if (!background_ || !caption_ || !amount_) return false;
  background_->setAnchorPoint(Vec2(0, 0));
  addChild(background_);
  addChild(amount_);
  addChild(caption_);
  // Comes last because the override places all three children.
  setContentSize(engine::Size(150, 50));
  return true;
}

void RRLabel::setContentSize(const engine::Size& size) {
  Node::setContentSize(size);
  if (!background_) return;
  background_->setContentSize(size);
  amount_->setPosition(size.width / 2, size.height / 2);
  const engine::Size amount = amount_->getContentSize();
  // Hangs by its top centre 10 below the amount: at y 25, a text 36 high gives 25 - 18 - 10 = -3.
  caption_->setAnchorPoint(Vec2(0.5f, 1));
  caption_->setPosition(amount_->getPosition() + Vec2(0, -amount.height / 2 - 10));
}

void RRLabel::setLabelString(const std::string& text) {
  caption_->setString(text);
}

void RRLabel::setMainString(const std::string& text) {
  amount_->setString(text);
}

void RRLabel::setAmount(long long amount, float seconds) {
  // Ends a count still under way, so isCounting is false when the new amount is shown at once.
  unschedule(kCountTimer);
  target_ = amount;
  // A time of 0 would make the rate infinite: such a count ends at once too.
  if (seconds <= 0 || static_cast<double>(amount) == shown_) {
    shown_ = static_cast<double>(amount);
    setMainString(Utils::currency(shown_));
    return;
  }
  rate_ = (static_cast<double>(amount) - shown_) / seconds;
  elapsed_ = 0;
  schedule([this](float dt) { count(dt); }, kCountTimer);
}

// The shown value moves by rate x elapsed per second, so it reaches the target after
// sqrt(2 x seconds) whatever the frame rate.
void RRLabel::count(float dt) {
  elapsed_ += dt;
  shown_ += static_cast<double>(elapsed_) * rate_ * dt;
  const double target = static_cast<double>(target_);
  // The sign of the rate picks the side to test. A step past the target, say 104 on the way to
  // 100, is cut back to 100.
  if ((rate_ >= 0 && shown_ >= target) || (rate_ <= 0 && shown_ <= target)) {
    shown_ = target;
    unschedule(kCountTimer);
  }
  setMainString(Utils::currency(shown_));
}
