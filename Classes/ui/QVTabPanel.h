#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;
}  // namespace engine

// A panel with a row of tabs along its top edge, right-aligned and overlapping by 15 units, that
// reports which tab is selected. A tap on a tab selects it without claiming the touch, so widgets
// beneath still get it.
class QVTabPanel : public engine::Node {
 public:
  static constexpr float kRightMargin = 40;
  static constexpr float kTopMargin = 1;
  static constexpr float kOverlap = 15;

  static QVTabPanel* create(const engine::Size& size, float tabWidth, float tabStripHeight);

  using engine::Node::init;
  bool init(const engine::Size& size, float tabWidth, float tabStripHeight);

  // The first tab added is selected at once (before any callback can be set).
  void addTab(const std::string& title);
  // Selects a tab and runs the callbacks, even for the tab already selected; an index that is not a
  // tab is ignored.
  void selectTab(int index);
  int numTabs() const { return static_cast<int>(labels_.size()); }
  int selectedTab() const { return selected_; }

  std::function<void(int)> tabSelectedCallback;
  std::function<void(int)> tabDeselectedCallback;

  engine::Scale9Sprite* getBody() const { return body_.get(); }
  engine::Scale9Sprite* getNormalTab(int index) const { return normalTabs_.at(static_cast<size_t>(index)).get(); }
  engine::Scale9Sprite* getSelectedTab(int index) const { return selectedTabs_.at(static_cast<size_t>(index)).get(); }
  engine::Label* getLabel(int index) const { return labels_.at(static_cast<size_t>(index)).get(); }

  void onEnter() override;
  void onExit() override;

 private:
  void layoutTabs();
  void touchBegan(engine::Touch* touch);

  float tabWidth_ = 0;
  float tabStripHeight_ = 0;
  engine::RefPtr<engine::Scale9Sprite> body_;
  std::vector<engine::RefPtr<engine::Scale9Sprite>> normalTabs_;
  std::vector<engine::RefPtr<engine::Scale9Sprite>> selectedTabs_;
  std::vector<engine::RefPtr<engine::Label>> labels_;
  int selected_ = -1;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
