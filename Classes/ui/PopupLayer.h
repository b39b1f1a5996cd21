#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Scale9Sprite;
}  // namespace engine

// The modal two-button question: a message on a panel over the dimmed window, a green button that
// confirms and a red one that declines. Either button plays the click, runs its callback (when set)
// and removes the popup. While it is on screen no touch reaches what lies beneath it.
class PopupLayer : public engine::LayerColor {
 public:
  // Above every screen, below the effects overlay, so that snackbars stay visible.
  static constexpr int kZOrder = 1000000;
  static constexpr float kMessageWidth = 720;
  static constexpr float kMessageMaxHeight = 400;

  // Built, not yet on screen.
  static PopupLayer* create(const std::string& message, const std::string& confirmText, const std::string& declineText);

  using engine::LayerColor::init;
  bool init(const std::string& message, const std::string& confirmText, const std::string& declineText);

  // Adds the popup to the running scene on the next frame; nothing when no scene is running.
  void show();

  std::function<void()> okCallback;
  std::function<void()> cancelCallback;

  engine::Scale9Sprite* getPanel() const { return panel_.get(); }
  engine::Scale9Sprite* getInset() const { return inset_.get(); }
  engine::Label* getMessage() const { return message_.get(); }
  engine::MenuItemSprite* getConfirmButton() const { return confirm_.get(); }
  engine::MenuItemSprite* getDeclineButton() const { return decline_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  void pressed(bool confirmed);

  engine::RefPtr<engine::Scale9Sprite> panel_;
  engine::RefPtr<engine::Scale9Sprite> inset_;
  engine::RefPtr<engine::Label> message_;
  engine::RefPtr<engine::MenuItemSprite> confirm_;
  engine::RefPtr<engine::MenuItemSprite> decline_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
