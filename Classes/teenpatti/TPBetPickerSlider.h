#pragma once

#include "engine/base/RefPtr.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "teenpatti/TPBetPickerAbstract.h"

namespace engine {
class Label;
class MenuItemSprite;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
}  // namespace engine

// A vertical slider from the lowest chaal (bottom) to the highest (top) with a confirm button
// beneath it: the thumb shows the amount beside it, and the confirm button reports it.
class TPBetPickerSlider : public TPBetPickerAbstract {
 public:
  static TPBetPickerSlider* create(float height);
  using TPBetPickerAbstract::init;
  bool init(float height);

  void setOptions(unsigned long long lowest, unsigned long long highest, bool allIn) override;
  // Moves the thumb to height y (picker space), within the slider's bounds, and shows the amount.
  void sliderUpdate(float y);

  void onEnter() override;
  void onExit() override;

  unsigned long long getValue() const { return value_; }
  float getLowerBound() const { return lowerBound_; }
  float getUpperBound() const { return upperBound_; }
  engine::MenuItemSprite* getConfirmButton() const { return confirm_; }
  engine::Scale9Sprite* getTrack() const { return track_; }
  engine::ProgressTimer* getFill() const { return fill_; }
  engine::Sprite* getThumb() const { return thumb_; }
  engine::Label* getValueLabel() const { return valueLabel_; }

 private:
  bool onConfirm(const engine::Vec2& worldPoint) const;

  unsigned long long lowest_ = 0;
  unsigned long long highest_ = 0;
  unsigned long long value_ = 0;
  float lowerBound_ = 0;
  float upperBound_ = 0;
  float fillScale_ = 100;
  engine::MenuItemSprite* confirm_ = nullptr;
  engine::Scale9Sprite* track_ = nullptr;
  engine::ProgressTimer* fill_ = nullptr;
  engine::Sprite* thumb_ = nullptr;
  engine::Sprite* bubble_ = nullptr;
  engine::Label* valueLabel_ = nullptr;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
