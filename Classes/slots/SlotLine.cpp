/*
 * Drives one reel through a state machine stepped by update(): it speeds up, waits out a stop
 * delay, slows down, overshoots a cell and springs back to rest. Movement goes through moveTo(),
 * which folds the displacement into index_ and offset_ and shows the five symbols around index_.
 * shown_ remembers those strip positions so that the next call can hide them, and code that swaps
 * symbols has to keep it true. Symbols start hidden, so a layout call must follow add().
 */
#include "slots/SlotLine.h"

#include <cmath>

#include "core/GameServices.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Create.h"
#include "engine/base/Random.h"
#include "engine/services/AudioEngine.h"

namespace {

const engine::Vec2 kHiddenPosition(0, -500);
// Five neighbouring cells need five different nodes; on a shorter strip one symbol would have to
// stand in two places at once.
constexpr int kMinimumDrawnStrip = 5;

// The C++ remainder takes the sign of the dividend, hence the correction: wrap(-1, 7) gives 6.
int wrap(int i, int n) {
  const int r = i % n;
  return r < 0 ? r + n : r;
}

}  // namespace

SlotLine* SlotLine::create() {
  return engine::create<SlotLine>();
}

bool SlotLine::init() {
  if (!ClippingRectangleNode::init()) return false;
  setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  padding_ = kDefaultPadding;
  setSize(100, 300);
  return true;
}

void SlotLine::add(SymbolMeta* meta) {
  Symbol* symbol = Symbol::create(meta);
  if (!symbol) return;
  symbol->setSize(engine::Size(symbolWidth_, symbolHeight_));
  strip_.pushBack(symbol);
  symbol->setPosition(kHiddenPosition);
  symbol->setVisible(false);
  addChild(symbol);
}

// At 100 by 300 with a padding of 10, the pitch is 100 and symbols are 80 by 80. The closing
// moveBy(0) places the shown symbols again for the new pitch.
void SlotLine::setSize(float width, float height) {
  setContentSize(engine::Size(width, height));
  setClippingRegion(engine::Rect(0, 0, width, height));
  reelWidth_ = width;
  reelHeight_ = height;
  pitch_ = height / 3;
  symbolWidth_ = width - 2 * padding_;
  symbolHeight_ = height / 3 - 2 * padding_;
  for (Symbol* symbol : strip_) symbol->setSize(engine::Size(symbolWidth_, symbolHeight_));
  moveBy(0);
}

void SlotLine::setPadding(float padding) {
  padding_ = padding;
  setSize(reelWidth_, reelHeight_);
}

void SlotLine::moveTo(float offset) {
  offset_ = offset;
  const int n = static_cast<int>(strip_.size());
  if (n < kMinimumDrawnStrip || pitch_ <= 0) return;
  // Moving up by a cell brings the symbol below into the middle row, so the index drops: with a
  // pitch of 100, an offset of 130 becomes 30 and index_ goes down by one.
  while (std::fabs(offset_) > pitch_ / 2) {
    if (offset_ > 0) {
      offset_ -= pitch_;
      index_ = wrap(index_ - 1, n);
    } else {
      offset_ += pitch_;
      index_ = wrap(index_ + 1, n);
    }
  }
  // Only the five symbols shown last time can be visible: hiding them hides every symbol.
  for (int i : shown_) {
    if (i >= 0 && i < n) strip_.at(i)->setVisible(false);
  }
  for (int j = -2; j <= 2; ++j) {
    const int i = wrap(index_ + j, n);
    Symbol* symbol = strip_.at(i);
    symbol->setPosition(reelWidth_ / 2, reelHeight_ / 2 + j * pitch_ + offset_);
    symbol->setVisible(true);
    shown_[j + 2] = i;
  }
}

Symbol* SlotLine::symbolAt(int row) const {
  const int n = static_cast<int>(strip_.size());
  if (n == 0) return nullptr;
  return strip_.at(wrap(row + index_ - 1, n));
}

void SlotLine::setIndex(int index) {
  const int n = static_cast<int>(strip_.size());
  if (n == 0) return;
  index_ = wrap(index, n);
  moveTo(0);
}

bool SlotLine::arrange(const std::array<const SymbolMeta*, 3>& rows) {
  const int n = static_cast<int>(strip_.size());
  if (n < kMinimumDrawnStrip) return false;
  for (int i : shown_) {
    if (i >= 0 && i < n) strip_.at(i)->setVisible(false);
  }
  bool complete = true;
  for (int row = 0; row < 3 && complete; ++row) {
    const int at = wrap(index_ + row - 1, n);
    if (strip_.at(at)->getMeta() == rows[row]) continue;
    complete = false;
    for (int j = 0; j < n; ++j) {
      // Rows already filled must not give up their symbol: for row 2, the positions of rows 0 and
      // 1 are both barred as sources.
      const bool fixed = row > 0 && (j == wrap(index_ - 1, n) || (row > 1 && j == index_));
      if (fixed || strip_.at(j)->getMeta() != rows[row]) continue;
      Symbol* moved = strip_.at(j);
      // After the first replace the strip no longer refers to this symbol, so an extra reference
      // carries it to the second.
      moved->retain();
      strip_.replace(j, strip_.at(at));
      strip_.replace(at, moved);
      moved->release();
      complete = true;
      break;
    }
  }
  moveTo(0);
  return complete;
}

void SlotLine::shuffle() {
  const int n = static_cast<int>(strip_.size());
  for (int i = 0; i < n; ++i) {
    if (strip_.at(i)->isVisible()) continue;
    const int a = engine::randomInt(0, n - 1);
    if (strip_.at(a)->isVisible()) continue;
    // Swapping two hidden symbols leaves the shown positions (shown_) true.
    Symbol* first = strip_.at(i);
    first->retain();
    strip_.replace(i, strip_.at(a));
    strip_.replace(a, first);
    first->release();
  }
}

void SlotLine::startSpinning(float acceleration, float startSpeed, float topSpeed, bool upwards) {
  if (state_ != kIdle) return;
  state_ = kSpinning;
  speed_ = startSpeed;
  topSpeed_ = topSpeed;
  acceleration_ = acceleration;
  direction_ = upwards ? 1 : -1;
  scheduleUpdate();
}

void SlotLine::stopSpinning(float minimumSpeed, float bounceSpeed, float decelerationTime, float delay) {
  minimumSpeed_ = minimumSpeed;
  bounceSpeed_ = bounceSpeed;
  decelerationTime_ = decelerationTime;
  stopDelay_ = delay;
  state_ = kStopping;
}

void SlotLine::update(float dt) {
  switch (state_) {
    case kSpinning:
    case kStopping:
      // Acceleration continues during the stop delay. From 1700 at 550 per second, two seconds
      // give 2800; a deceleration time of 0.25 then makes the braking rate 11200 per second.
      if (speed_ < topSpeed_) speed_ += acceleration_ * dt;
      moveBy(dt * speed_ * direction_);
      if (state_ == kStopping) {
        stopDelay_ -= dt;
        if (stopDelay_ < 0) {
          state_ = kDecelerating;
          acceleration_ = speed_ / decelerationTime_;
        }
      }
      break;
    case kDecelerating:
      speed_ -= acceleration_ * dt;
      if (speed_ < minimumSpeed_) {
        speed_ = minimumSpeed_;
        state_ = kSettling;
      }
      moveBy(dt * speed_ * direction_);
      break;
    case kSettling:
      // The offset is measured along the direction of travel. Going down with a pitch of 100, the
      // reel runs until offset_ is -10 or lower, then reverses and climbs until offset_ is above
      // 0, where settled() snaps it to 0.
      if (direction_ * offset_ >= 0.1f * pitch_) {
        speed_ = -bounceSpeed_;
        state_ = kBouncing;
      } else {
        moveBy(dt * speed_ * direction_);
      }
      break;
    case kBouncing:
      if (direction_ * offset_ < 0) {
        settled();
      } else {
        moveBy(dt * speed_ * direction_);
      }
      break;
    default:
      break;
  }
}

void SlotLine::settled() {
  moveTo(0);
  // The state must be idle before stopCallback runs, because SlotLines::checkStop() takes a reel
  // in any other state as still spinning.
  state_ = kIdle;
  speed_ = 0;
  acceleration_ = 0;
  unscheduleUpdate();
  for (int row = 0; row < 3; ++row) {
    Symbol* symbol = symbolAt(row);
    if (!symbol || !symbol->getMeta()->isBonus()) continue;
    symbol->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.2f), engine::ScaleTo::create(0.5f, 1.0f)));
    if (!bonusSound_.empty()) {
      if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(bonusSound_);
    }
  }
  if (stopCallback) stopCallback(this);
}
