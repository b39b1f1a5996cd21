#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"

namespace engine {
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace engine

// The chip selector: four chips worth the minimum bet and the next steps of the 1-2-5 series, then
// the REPEAT and CLEAR buttons. In toggle mode a glow marks the selected chip.
class RRBetButtons : public engine::Node {
 public:
  static RRBetButtons* create();
  bool init() override;
  ~RRBetButtons() override;

  void addBet();
  void setMinBet(int64_t bet);
  int64_t getMinBet() const { return minBet_; }
  // Value i: the minimum bet, then each the next step of the one before.
  int64_t getBet(int index) const;
  int64_t getCurrentBet() const { return getBet(selected_); }
  int getSelectedIndex() const { return selected_; }
  void selectItem(int index);
  void setToggleMode(bool on);
  void setSpacing(float spacing) { spacing_ = spacing; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void setRepeatEnabled(bool enabled);
  void setClearEnabled(bool enabled);
  void layout();

  int getChipCount() const { return static_cast<int>(chips_.size()); }
  engine::Sprite* getChip(int index) const { return chips_[static_cast<size_t>(index)]; }
  engine::Label* getChipLabel(int index) const { return labels_[static_cast<size_t>(index)]; }
  engine::Sprite* getRepeatButton() const { return repeat_; }
  engine::Sprite* getClearButton() const { return clear_; }
  engine::Sprite* getSelectionGlow() const { return selectionGlow_; }
  engine::Sprite* getPressGlow() const { return pressGlow_; }

  void onEnter() override;
  void onExit() override;

  std::function<void(int64_t amount)> onBetSelected;
  std::function<void()> onClear;
  std::function<void()> onRepeat;

 private:
  // Chips 0..n-1, then CLEAR (n) and REPEAT (n + 1): the item nearest to a point in node space.
  int nearestItem(const engine::Vec2& p) const;
  engine::Sprite* itemSprite(int item) const;
  void fitLabel(int index);
  bool touchBegan(engine::Touch* touch, engine::Event* event);
  void touchEnded(engine::Touch* touch, engine::Event* event);

  std::vector<engine::Sprite*> chips_;
  std::vector<engine::Label*> labels_;
  engine::Sprite* repeat_ = nullptr;
  engine::Sprite* clear_ = nullptr;
  engine::Sprite* selectionGlow_ = nullptr;
  engine::Sprite* pressGlow_ = nullptr;
  int64_t minBet_ = 1;
  int selected_ = 0;
  bool toggleMode_ = false;
  bool enabled_ = true;
  float spacing_ = 0;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
