#pragma once

#include <cstdint>

#include "engine/scene/LayerColor.h"

namespace engine {
class Menu;
class MenuItemSprite;
}  // namespace engine

// The base of the games' rules overlays: the window dimmed in black, an optional close button in
// the top-right corner and an optional modal barrier. While a modal overlay is on screen and
// visible, no touch reaches anything beneath it; hidden, it lets every touch through.
class TutorialBase : public engine::LayerColor {
 public:
  static constexpr const char* kCloseNormal = "red_cross_normal.png";
  static constexpr const char* kCloseClicked = "red_cross_clicked.png";
  static constexpr float kCloseInset = 10;

  // Every subclass calls it first from its own init. Fails (logged) when the close button was
  // asked for and its pictures are missing.
  using engine::LayerColor::init;
  bool init(int opacity, bool closeButton, bool modal);

  // Null when no close button was asked for.
  engine::MenuItemSprite* getCloseButton() const { return closeButton_; }
  bool isModal() const { return modal_; }

  void onEnter() override;
  void onExit() override;

 protected:
  TutorialBase() = default;

 private:
  void closePressed();

  engine::Menu* closeMenu_ = nullptr;
  engine::MenuItemSprite* closeButton_ = nullptr;
  bool modal_ = false;
};
