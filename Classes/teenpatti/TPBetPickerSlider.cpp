/*
 * Turns the height of a touch into a bet amount and reports that amount when the confirm button is
 * clicked. init builds the pictures from the bottom up and derives from them the bounds of the
 * thumb's run. After that sliderUpdate is the one place that sets thumb, fill, bubble, label and
 * value_, so they cannot disagree; setOptions and the touch handlers go through it. The touch
 * listener exists only between onEnter and onExit. A touch belongs either to the confirm button or
 * to the slider, and the button's selected state records which.
 */
#include "teenpatti/TPBetPickerSlider.h"

#include <algorithm>
#include <cmath>

#include "core/Position.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "table/TableSound.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The fill stops this far inside the track at both ends; the thumb keeps 10 above the bottom and
// 12 below the top of the fill's run.
constexpr float kFillInset = 17;
constexpr float kThumbLow = 10, kThumbHigh = 12;
// The bubble with the amount stands to the left of the thumb, so touches are taken this far beyond
// the track on that side.
constexpr float kTouchLeftOfTrack = 120;

}  // namespace

TPBetPickerSlider* TPBetPickerSlider::create(float height) { return engine::create<TPBetPickerSlider>(height); }

bool TPBetPickerSlider::init(float height) {
  if (!TPBetPickerAbstract::init()) return false;
  engine::Sprite* base = engine::Sprite::createWithSpriteFrameName("slider_base.png");
  engine::Sprite* confirmUp = engine::Sprite::createWithSpriteFrameName("raise_confirmed_normal.png");
  engine::Sprite* confirmDown = engine::Sprite::createWithSpriteFrameName("raise_confirmed_clicked.png");
  track_ = engine::Scale9Sprite::createWithSpriteFrameName("slider_bar_base.png", Rect(0, 40, 49, 43));
  engine::Sprite* fillPicture = engine::Sprite::createWithSpriteFrameName("slider_bar.png");
  thumb_ = engine::Sprite::createWithSpriteFrameName("slider_thumb.png");
  bubble_ = engine::Sprite::createWithSpriteFrameName("slider_bet_base.png");
  valueLabel_ = engine::Label::createWithBMFont("table/conduit_black_24.fnt", "0");
  // The two heights are divided by further down, so a picture without height counts as missing.
  if (!base || !confirmUp || !confirmDown || !track_ || !fillPicture || !thumb_ || !bubble_ || !valueLabel_ ||
      base->getContentSize().height <= 0 || fillPicture->getContentSize().height <= 0) {
    engine::log(engine::LogLevel::Error, "TPBetPickerSlider: the slider's pictures or font are missing");
    return false;
  }
  confirm_ = engine::MenuItemSprite::create(confirmUp, confirmDown);
  confirm_->setName("teenpatti_raise_confirmed");  // scripts find the button by name
  fill_ = engine::ProgressTimer::create(fillPicture);

  base->setScaleY(height / base->getContentSize().height);
  setContentSize(Size(base->getContentSize().width, height));
  addChild(base);
  Position::parent(base, 50, 50, 0.5f, 0.5f);

  addChild(confirm_);
  Position::parent(confirm_, 50, 0, 0.5f, 0);

  // Leaves 10 between the button and the track and 10 above the track: with a height of 600 and a
  // button 80 high the track gets 500 and runs from 90 to 590.
  const float trackHeight = height - confirm_->getContentSize().height - 20;
  track_->setContentSize(Size(49, trackHeight));
  addChild(track_);
  Position::relative(track_, confirm_, 50, 100, 0.5f, 0);
  Position::shift(track_, 0, 10);

  fill_->setType(engine::ProgressTimer::Type::Bar);
  // The midpoint at the bottom together with a change rate of (0, 1) makes the bar grow upwards at
  // its full width.
  fill_->setMidpoint(Vec2(0.5f, 0));
  fill_->setBarChangeRate(Vec2(0, 1));
  fill_->setPercentage(100);
  addChild(fill_);
  Position::relative(fill_, track_, 50, 0, 0.5f, 0);
  Position::shift(fill_, 0, kFillInset);
  // The percentage at which the fill picture just spans the run. For a track of 500 the run is 500
  // - 34 = 466; a picture 932 high then needs 50, and more would push the fill past the end of the
  // track.
  fillScale_ = (trackHeight - 2 * kFillInset) / fill_->getContentSize().height * 100;

  addChild(thumb_);
  addChild(bubble_);
  bubble_->addChild(valueLabel_);
  Position::parent(valueLabel_, 50, 50, 0.5f, 0.5f);

  // Both bounds are in picker space, like the converted touch points. They can be read only now,
  // after track and fill have their final places.
  lowerBound_ = fill_->getBoundingBox().getMinY();
  upperBound_ = track_->getBoundingBox().getMaxY() - kFillInset;
  // Puts thumb, fill and label into a consistent state before any range is known.
  sliderUpdate(lowerBound_);
  return true;
}

void TPBetPickerSlider::setOptions(unsigned long long lowest, unsigned long long highest, bool) {
  lowest_ = lowest;
  highest_ = highest;
  // The bottom of the run is clamped to the thumb's lowest place, so a new range starts at its
  // lowest amount.
  sliderUpdate(lowerBound_);
}

void TPBetPickerSlider::sliderUpdate(float y) {
  const float run = upperBound_ - lowerBound_;
  // The inner max keeps the upper limit from falling below the lower one on a very short track,
  // since std::clamp is undefined for crossed limits.
  const float clamped = std::clamp(y, lowerBound_ + kThumbLow, std::max(lowerBound_ + kThumbLow, upperBound_ - kThumbHigh));
  Position::position(thumb_, fill_->getBoundingBox().getMidX(), clamped, 0.5f, 0.5f);
  // Measured over the whole run, so the fill ends at the thumb's centre, while the amount below
  // uses the shorter span that the thumb can travel.
  fill_->setPercentage(run > 0 ? (clamped - lowerBound_) / run * fillScale_ : 0);

  const float span = run - kThumbLow - kThumbHigh;
  // With bounds 100 and 422 the run is 322 and the span 300. A touch at 260 gives (260 - 100 - 10)
  // / 300 = 0.5, so a range from 200 to 1000 yields 200 + 400 = 600.
  const float t = span > 0 ? (clamped - lowerBound_ - kThumbLow) / span : 0;
  // The thumb's place is a float; the amount is worked out in whole chips, so that it stays
  // exact and inside the range however large the amounts are.
  const unsigned long long range = highest_ > lowest_ ? highest_ - lowest_ : 0;
  // Turning a very large range into a double can round it up, so the result is capped at the range
  // and value_ cannot pass highest_. If highest_ is not above lowest_, the range is 0 and the
  // value stays at lowest_.
  value_ = lowest_ + std::min(range, static_cast<unsigned long long>(std::llround(static_cast<double>(t) * static_cast<double>(range))));
  valueLabel_->setString(Utils::currency(static_cast<double>(value_)));
  Position::relative(bubble_, thumb_, 0, 50, 1, 0.5f);
}

// The button is a direct child of the picker, so its bounding box is in picker space and the world
// point has to be converted first.
bool TPBetPickerSlider::onConfirm(const Vec2& worldPoint) const {
  return confirm_->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint));
}

void TPBetPickerSlider::onEnter() {
  TPBetPickerAbstract::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  // A touch that onTouchBegan accepts is kept from the listeners behind the picker; one it refuses
  // goes on to them.
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    // Hiding the picker does not remove its listener, so without this test a hidden picker would
    // still take touches.
    if (!isVisibleInHierarchy()) return false;
    if (onConfirm(touch->getLocation())) {
      confirm_->selected();
      return true;
    }
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    const Rect fill = fill_->getBoundingBox();
    if (point.x < track_->getBoundingBox().getMinX() - kTouchLeftOfTrack || point.y < fill.getMinY() ||
        point.y > fill.getMaxY())
      return false;
    sliderUpdate(point.y);
    return true;
  };
  touchListener_->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
    // A touch that began on the confirm button must not drag the thumb, or sliding off the button
    // would change the amount.
    if (!confirm_->isSelected()) sliderUpdate(convertToNodeSpace(touch->getLocation()).y);
  };
  touchListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // The callback run by report may remove the picker from the scene; this reference keeps the
    // object alive until the handler returns.
    engine::RefPtr<TPBetPickerSlider> keepAlive(this);
    if (confirm_->isSelected()) {
      confirm_->unselected();
      // Lifting the finger away from the button drops the click and leaves the amount as it was.
      if (onConfirm(touch->getLocation())) {
        playTableSound("sound/click_soft.mp3");
        report(value_);
      }
      return;
    }
    sliderUpdate(convertToNodeSpace(touch->getLocation()).y);
  };
  touchListener_->onTouchCancelled = [this](engine::Touch*, engine::Event*) { confirm_->unselected(); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void TPBetPickerSlider::onExit() {
  // The handlers capture a plain this, so the listener has to go before the picker can be
  // destroyed. onEnter makes a new one each time.
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  touchListener_.reset();
  TPBetPickerAbstract::onExit();
}
