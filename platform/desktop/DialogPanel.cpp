/*
 * Builds a modal dialog from a record and hands the index of a tapped button to whoever set the
 * callback. init makes the parts, checks them together, attaches them, lays out the box, puts up
 * the touch barrier and fits the layer to the window. Layout reads the finished buttons and
 * labels, so it has to follow their making. fitTo may run again at any later time, because the
 * box's inner layout does not depend on the window.
 */
#include "platform/desktop/DialogPanel.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr engine::Color4B kDim(0, 0, 0, 200);
constexpr engine::Color3B kTitleColour(255, 214, 110);
constexpr const char* kTitleFont = "fonts/din_40.fnt";
constexpr const char* kMessageFont = "fonts/din_32.fnt";
constexpr const char* kButtonFont = "fonts/din_40.fnt";
// Centre slices of the menu sheet's pictures, in their pixels from the top-left corner.
const Rect kBoxInsets(40, 40, 83, 65);
const Rect kInsetInsets(40, 40, 50, 71);
const Rect kButtonInsets(29, 0, 84, 80);

// Leaves 40 free on each side of the 760 wide box, as does the inset's width.
constexpr float kTitleMaxWidth = 680;
constexpr float kInsetWidth = 680;
constexpr float kInsetPadding = 20;  // above and below the message
constexpr float kPadding = 28;       // box edge to title, buttons to box edge
constexpr float kTitleGap = 14;
constexpr float kButtonGap = 22;
constexpr float kButtonMinWidth = 200;
constexpr float kButtonTextMargin = 40;  // each side of a button's text
// Two buttons at their greatest width, 330, reach 165 from their centres: that leaves 20 between
// them and 40 to the box's edges.
constexpr float kButtonOffset = 175;     // a prompt's button centres from the box's middle

// The largest scale, at most 1, at which the size fits both limits: 620x400 into 620x320 gives
// 0.8. Sizes under 1 count as 1, so an empty label does not divide by zero.
float fitting(const Size& size, float width, float height) {
  return std::min({1.0f, width / std::max(size.width, 1.0f), height / std::max(size.height, 1.0f)});
}

}  // namespace

DialogPanel* DialogPanel::create(const engine::DialogRecord& dialog) {
  return engine::create<DialogPanel>(dialog);
}

bool DialogPanel::init(const engine::DialogRecord& dialog) {
  if (!LayerColor::init(kDim)) return false;
  setName("dialog");
  dialog_ = dialog;

  box_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_base_bg.png", kBoxInsets);
  inset_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_inset.png", kInsetInsets);
  title_ = engine::Label::createWithBMFont(kTitleFont, dialog.title, engine::TextHAlignment::Center);
  message_ = engine::Label::createWithBMFont(kMessageFont, dialog.text, engine::TextHAlignment::Center, kMessageWidth);
  const bool prompt = dialog.kind == engine::DialogRecord::Kind::Prompt;
  // The indices given here are the ones the callback reports, and they also fix the sides: 0 left,
  // 1 right. A message box has the single index 0, and its text does not come from the record.
  const bool buttonsMade = prompt
                               ? makeButton(0, dialog.firstButton, "red") && makeButton(1, dialog.secondButton, "green")
                               : makeButton(0, "OK", "green") != nullptr;
  // Checked before any of these parts is used, so a missing picture or font fails the whole panel
  // instead of leaving it half built.
  if (!box_ || !inset_ || !title_ || !message_ || !buttonsMade) {
    engine::log(engine::LogLevel::Error, "DialogPanel: the panel, button pictures or fonts are missing");
    return false;
  }
  box_->setName("dialog_box");
  inset_->setName("dialog_inset");
  title_->setName("dialog_title");
  message_->setName("dialog_message");
  title_->setColor(kTitleColour);
  addChild(box_);
  box_->addChild(inset_);
  box_->addChild(title_);
  box_->addChild(message_);
  // layOutBox places the buttons in the box's coordinates, so the menu has to stay at the box's
  // origin.
  engine::Menu* menu = engine::Menu::create();
  for (int i = 0; i < buttonCount_; ++i) menu->addChild(buttons_[i]);
  box_->addChild(menu);
  layOutBox();

  // The box's buttons are in front of the dim layer and hear a touch first; whatever they leave,
  // the dim layer claims, so that nothing beneath the panel hears it, nor its moves or its end.
  barrier_ = engine::EventListenerTouchOneByOne::create();
  barrier_->setSwallowTouches(true);
  barrier_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(barrier_, this);

  fitTo(engine::Director::getInstance()->getVisibleSize());
  return true;
}

// Makes the button and stores it in buttons_, which has room for index 0 and 1. "red" picks
// btn2_red_normal.png and btn2_red_clicked.png. On null nothing is stored and buttonCount_ stays
// as it was.
engine::MenuItemSprite* DialogPanel::makeButton(int index, const std::string& text, const char* colour) {
  const std::string frame = std::string("btn2_") + colour;
  engine::Scale9Sprite* normal = engine::Scale9Sprite::createWithSpriteFrameName(frame + "_normal.png", kButtonInsets);
  engine::Scale9Sprite* clicked =
      engine::Scale9Sprite::createWithSpriteFrameName(frame + "_clicked.png", kButtonInsets);
  engine::Label* label = engine::Label::createWithBMFont(kButtonFont, text, engine::TextHAlignment::Center);
  if (!normal || !clicked || !label) return nullptr;
  const float textWidth = label->getContentSize().width;
  // Text 100 wide asks for 180 and gets the minimum 200; text 300 wide asks for 380, is held to
  // 330, and its label then shrinks to 250/300. The height stays that of the picture.
  const Size size(std::clamp(textWidth + 2 * kButtonTextMargin, kButtonMinWidth, kButtonMaxWidth),
                  normal->getOriginalSize().height);
  label->setScale(fitting(label->getContentSize(), size.width - 2 * kButtonTextMargin, size.height));
  normal->setPreferredSize(size);
  clicked->setPreferredSize(size);
  // Captures a plain pointer: the panel holds its buttons, so a counted reference back to it would
  // form a cycle and neither would be freed.
  engine::MenuItemSprite* button =
      engine::MenuItemSprite::create(normal, clicked, [this, index](engine::Ref*) { this->pressed(index); });
  if (!button) return nullptr;
  label->setPosition(size.width / 2, size.height / 2);
  button->addChild(label);
  button->setName("dialog_button" + std::to_string(index));
  buttons_[index] = button;
  buttonCount_ = std::max(buttonCount_, index + 1);
  return button;
}

// Top to bottom: the title, the inset with the message, the buttons; the box grows with the message.
void DialogPanel::layOutBox() {
  // The title's own height is passed as the limit, so width alone can shrink it.
  title_->setScale(fitting(title_->getContentSize(), kTitleMaxWidth, title_->getContentSize().height));
  message_->setScale(fitting(message_->getContentSize(), kMessageWidth, kMessageMaxHeight));
  // Bounding boxes include the scale set just above, while content sizes do not, so these must be
  // read after the scaling.
  const float titleHeight = title_->getBoundingBox().size.height;
  const float messageHeight = message_->getBoundingBox().size.height;
  // A message 100 high asks for 140. The lower bound is the picture's height without its centre
  // slice, as the borders of a nine-slice picture keep their size.
  const float insetHeight =
      std::max(messageHeight + 2 * kInsetPadding, inset_->getOriginalSize().height - kInsetInsets.size.height);
  const float buttonHeight = buttons_[0]->getContentSize().height;
  const float height = kPadding + titleHeight + kTitleGap + insetHeight + kButtonGap + buttonHeight + kPadding;
  box_->setContentSize(Size(kBoxWidth, height));
  inset_->setContentSize(Size(kInsetWidth, insetHeight));

  const float middle = kBoxWidth / 2;
  // y grows upwards: top starts under the upper padding and moves down past each part, while the
  // buttons are measured from the bottom edge.
  float top = height - kPadding;
  title_->setPosition(middle, top - titleHeight / 2);
  top -= titleHeight + kTitleGap;
  inset_->setPosition(middle, top - insetHeight / 2);
  message_->setPosition(middle, top - insetHeight / 2);
  const float buttonY = kPadding + buttonHeight / 2;
  if (buttonCount_ == 1) {
    buttons_[0]->setPosition(middle, buttonY);
  } else {
    buttons_[0]->setPosition(middle - kButtonOffset, buttonY);
    buttons_[1]->setPosition(middle + kButtonOffset, buttonY);
  }
}

void DialogPanel::fitTo(const Size& visible) {
  setContentSize(visible);
  box_->setPosition(visible.width / 2, visible.height / 2);
}

engine::MenuItemSprite* DialogPanel::getButton(int index) const {
  return index >= 0 && index < buttonCount_ ? buttons_[index].get() : nullptr;
}

void DialogPanel::pressed(int index) {
  engine::RefPtr<DialogPanel> keepAlive(this);  // the owner usually removes the panel
  // Without a callback the tap does nothing and the panel stays. DialogPresenter clears the
  // callback as it closes a panel, so a further tap on that panel reports nothing.
  if (buttonCallback) {
    const std::function<void(int)> run = buttonCallback;  // a copy: the callback may replace itself
    run(index);
  }
}
