#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Menu;
class MenuItemSprite;
class Scale9Sprite;
}  // namespace engine

// The strip of buttons along the bottom of the Rummy screen: GROUP and SORT on the left panel,
// DISCARD and FINISH on the right one (DECLARE in their place while the player declares), DROP at
// the screen's top-right corner, and a one-line message that can stand in for the buttons. It only
// shows and reports: the screen decides which buttons are enabled and what each does.
class RummyBottomBar : public engine::Node {
 public:
  static constexpr float kHeight = 130;
  static constexpr const char* kHideMessageTimer = "hide-message";

  static RummyBottomBar* create();
  bool init() override;

  // All six buttons; DROP is also shown exactly when enabled.
  void setEnabled(bool enabled);
  void showDeclare();
  void hideDeclare();
  // With seconds > 0 the message hides itself after that long.
  void showMessage(const std::string& text, float seconds);
  void hideMessage();

  std::function<void()> dropCallback;
  std::function<void()> groupCallback;
  std::function<void()> sortCallback;
  std::function<void()> discardCallback;
  std::function<void()> finishCallback;
  std::function<void()> declareCallback;

  engine::MenuItemSprite* getDrop() const { return drop_.get(); }
  engine::MenuItemSprite* getGroup() const { return group_.get(); }
  engine::MenuItemSprite* getSort() const { return sort_.get(); }
  engine::MenuItemSprite* getDiscard() const { return discard_.get(); }
  engine::MenuItemSprite* getFinish() const { return finish_.get(); }
  engine::MenuItemSprite* getDeclare() const { return declare_.get(); }
  engine::Scale9Sprite* getLeftPanel() const { return leftPanel_.get(); }
  engine::Scale9Sprite* getRightPanel() const { return rightPanel_.get(); }
  engine::Scale9Sprite* getDeclarePanel() const { return declarePanel_.get(); }
  engine::Menu* getMenu() const { return menu_.get(); }
  engine::Label* getMessageLabel() const { return message_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  engine::MenuItemSprite* makeButton(const std::string& prefix, const char* sound,
                                     const std::function<void()> RummyBottomBar::*callback);

  engine::RefPtr<engine::Scale9Sprite> leftPanel_, rightPanel_, declarePanel_;
  engine::RefPtr<engine::MenuItemSprite> drop_, group_, sort_, discard_, finish_, declare_;
  engine::RefPtr<engine::Menu> menu_;
  engine::RefPtr<engine::Label> message_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchBarrier_;
};
