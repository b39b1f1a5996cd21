#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Easing.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an interval action with its progress passed through an easing curve. The named easings the
// game uses (EaseExponentialOut, EaseIn with a rate, ...) are this class bound to a curve of Easing.h.
class ActionEase : public ActionInterval {
 public:
  bool init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    return initWithDuration(action->getDuration());
  }
  void startWithTarget(Node* target) override {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
  }
  void stop() override {
    inner_->stop();
    ActionInterval::stop();
  }
  ActionInterval* getInnerAction() const { return inner_.get(); }

 protected:
  RefPtr<ActionInterval> inner_;
};

// An easing with a fixed curve.
template <float (*Curve)(float)>
class EaseCurve : public ActionEase {
 public:
  static EaseCurve* create(ActionInterval* action) { return engine::create<EaseCurve>(action); }
  void update(float progress) override {
    if (target_) inner_->update(progress >= 1 ? 1 : Curve(progress));
  }
};

// An easing whose curve takes a rate (the exponent of EaseIn and EaseOut).
template <float (*Curve)(float, float)>
class EaseRateCurve : public ActionEase {
 public:
  static EaseRateCurve* create(ActionInterval* action, float rate) {
    return engine::create<EaseRateCurve>(action, rate);
  }
  bool init(ActionInterval* action, float rate) {
    rate_ = rate;
    return ActionEase::init(action);
  }
  float getRate() const { return rate_; }
  void update(float progress) override {
    if (target_) inner_->update(progress >= 1 ? 1 : Curve(progress, rate_));
  }

 private:
  float rate_ = 2;
};

using EaseIn = EaseRateCurve<easing::in>;
using EaseOut = EaseRateCurve<easing::out>;
using EaseInOut = EaseRateCurve<easing::inOut>;
using EaseQuadraticActionIn = EaseCurve<easing::quadraticIn>;
using EaseQuadraticActionOut = EaseCurve<easing::quadraticOut>;
using EaseQuadraticActionInOut = EaseCurve<easing::quadraticInOut>;
using EaseQuadraticIn = EaseQuadraticActionIn;
using EaseQuadraticOut = EaseQuadraticActionOut;
using EaseQuadraticInOut = EaseQuadraticActionInOut;
using EaseExponentialIn = EaseCurve<easing::exponentialIn>;
using EaseExponentialOut = EaseCurve<easing::exponentialOut>;
using EaseExponentialInOut = EaseCurve<easing::exponentialInOut>;
using EaseSineIn = EaseCurve<easing::sineIn>;
using EaseSineOut = EaseCurve<easing::sineOut>;
using EaseSineInOut = EaseCurve<easing::sineInOut>;
using EaseBackIn = EaseCurve<easing::backIn>;
using EaseBackOut = EaseCurve<easing::backOut>;

}  // namespace engine
