#pragma once

#include "engine/base/RefPtr.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "teenpatti/TPBetPickerAbstract.h"

namespace engine {
class Label;
class MenuItemSprite;
}  // namespace engine

// Two buttons, the lowest and the highest chaal, each labelled with its amount. A touch that
// starts on a button highlights it; lifted on the same button it reports that amount.
class TPBetPickerTwoOptions : public TPBetPickerAbstract {
 public:
  static TPBetPickerTwoOptions* create();
  bool init() override;

  void setOptions(unsigned long long lowest, unsigned long long highest, bool allIn) override;

  void onEnter() override;
  void onExit() override;

  engine::MenuItemSprite* getLowestButton() const { return lowestButton_; }
  engine::MenuItemSprite* getHighestButton() const { return highestButton_; }
  engine::Label* getLowestLabel() const { return lowestLabel_; }
  engine::Label* getHighestLabel() const { return highestLabel_; }
  unsigned long long getLowest() const { return lowest_; }
  unsigned long long getHighest() const { return highest_; }

 private:
  bool under(const engine::MenuItemSprite* button, const engine::Vec2& worldPoint) const;
  void showAmount(engine::Label* label, unsigned long long amount) const;

  unsigned long long lowest_ = 0;
  unsigned long long highest_ = 0;
  engine::MenuItemSprite* lowestButton_ = nullptr;
  engine::MenuItemSprite* highestButton_ = nullptr;
  engine::Label* lowestLabel_ = nullptr;
  engine::Label* highestLabel_ = nullptr;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
