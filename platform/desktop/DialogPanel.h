#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/services/Dialogs.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class MenuItemSprite;
class Scale9Sprite;
}  // namespace engine

// One desktop dialog drawn as a modal panel over the whole window: a dim layer that takes every
// touch reaching it, and in its middle a box with the title, the message wrapped on an inset, and
// the buttons: "OK" for a message box; for a prompt the first button on the left (red) and the
// second on the right (green). A tapped button reports its index (0, 1) through buttonCallback;
// closing the panel is the owner's business.
class DialogPanel : public engine::LayerColor {
 public:
  static constexpr float kBoxWidth = 760;
  static constexpr float kMessageWidth = 620;
  static constexpr float kMessageMaxHeight = 320;  // longer messages shrink to fit
  static constexpr float kButtonMaxWidth = 330;

  // Null (logged) when the package lacks the panel's pictures or fonts.
  static DialogPanel* create(const engine::DialogRecord& dialog);

  using engine::LayerColor::init;
  bool init(const engine::DialogRecord& dialog);

  // Covers a window of this visible size (design units), the box in its middle.
  void fitTo(const engine::Size& visible);

  std::function<void(int index)> buttonCallback;

  const engine::DialogRecord& getDialog() const { return dialog_; }
  engine::Scale9Sprite* getBox() const { return box_.get(); }
  engine::Label* getTitle() const { return title_.get(); }
  engine::Label* getMessage() const { return message_.get(); }
  // The button that reports `index`; null past the last one.
  engine::MenuItemSprite* getButton(int index) const;
  int getButtonCount() const { return buttonCount_; }

 private:
  void layOutBox();
  engine::MenuItemSprite* makeButton(int index, const std::string& text, const char* colour);
  void pressed(int index);

  engine::DialogRecord dialog_;
  engine::RefPtr<engine::Scale9Sprite> box_;
  engine::RefPtr<engine::Scale9Sprite> inset_;
  engine::RefPtr<engine::Label> title_;
  engine::RefPtr<engine::Label> message_;
  engine::RefPtr<engine::MenuItemSprite> buttons_[2];
  int buttonCount_ = 0;
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
