/*
 * Offers two fixed amounts, one on each button, and reports the amount of the button that is
 * clicked. init builds the buttons and lays the labels over them; setOptions stores the amounts
 * and redraws the labels. The touch handlers use the selected state of the buttons as their only
 * memory: a touch selects at most one button, and the lift reports only if that same button is
 * still under the finger. The listener exists only between onEnter and onExit.
 */
#include "teenpatti/TPBetPickerTwoOptions.h"

#include <algorithm>

#include "core/Position.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "table/TableSound.h"

using engine::Rect;
using engine::Size;

namespace {

constexpr float kButtonScale = 1.5f;
constexpr const char* kFont = "fonts/din_80.fnt";

// Answers null when either picture is missing, which init turns into a failure. The scale is set
// here, so sizes have to be read from getBoundingBox, which includes it, and not from
// getContentSize.
engine::MenuItemSprite* button(const char* normal, const char* clicked) {
  engine::Sprite* up = engine::Sprite::createWithSpriteFrameName(normal);
  engine::Sprite* down = engine::Sprite::createWithSpriteFrameName(clicked);
  if (!up || !down) return nullptr;
  engine::MenuItemSprite* item = engine::MenuItemSprite::create(up, down);
  if (item) item->setScale(kButtonScale);
  return item;
}

}  // namespace

TPBetPickerTwoOptions* TPBetPickerTwoOptions::create() { return engine::create<TPBetPickerTwoOptions>(); }

bool TPBetPickerTwoOptions::init() {
  if (!TPBetPickerAbstract::init()) return false;
  lowestButton_ = button("raise_min_normal.png", "raise_min_clicked.png");
  highestButton_ = button("raise_max_normal.png", "raise_max_clicked.png");
  engine::Scale9Sprite* background = engine::Scale9Sprite::createWithSpriteFrameName("round_patch.png", Rect(20, 20, 55, 55));
  lowestLabel_ = engine::Label::createWithBMFont(kFont, "0");
  highestLabel_ = engine::Label::createWithBMFont(kFont, "0");
  if (!lowestButton_ || !highestButton_ || !background || !lowestLabel_ || !highestLabel_) {
    engine::log(engine::LogLevel::Error, "TPBetPickerTwoOptions: the picker's pictures or font are missing");
    return false;
  }
  const Size buttonBox = lowestButton_->getBoundingBox().size;
  // The width holds both buttons and three margins of 10. A picture 100 wide becomes 150 when
  // scaled, so the picker is 330 wide, with the buttons at 10 to 160 and 170 to 320.
  setContentSize(Size(2 * buttonBox.width + 30, highestButton_->getBoundingBox().size.height + 20));

  // The background is added first so that it is drawn behind buttons and labels.
  background->setContentSize(getContentSize());
  background->setOpacity(200);
  addChild(background);
  Position::parent(background, 50, 50, 0.5f, 0.5f);

  lowestButton_->setName("teenpatti_raise_min");  // scripts find the buttons by name
  highestButton_->setName("teenpatti_raise_max");
  addChild(lowestButton_);
  Position::parent(lowestButton_, 0, 50, 0, 0.5f);
  Position::shift(lowestButton_, 10, 0);
  addChild(highestButton_);
  Position::parent(highestButton_, 100, 50, 1, 0.5f);
  Position::shift(highestButton_, -10, 0);

  // The labels are children of the picker, not of the buttons, so the button scale does not
  // enlarge them; being added after the buttons, they are drawn on top.
  for (auto [label, on] : {std::pair{lowestLabel_, lowestButton_}, std::pair{highestLabel_, highestButton_}}) {
    label->setColor(engine::Color3B::BLACK);
    addChild(label);
    Position::relative(label, on, 50, 50, 0.5f, 0.5f);
    Position::shift(label, 0, -10);
  }
  return true;
}

void TPBetPickerTwoOptions::setOptions(unsigned long long lowest, unsigned long long highest, bool) {
  lowest_ = lowest;
  highest_ = highest;
  showAmount(lowestLabel_, lowest);
  showAmount(highestLabel_, highest);
}

// The amount, shrunk when it would spill over its button.
void TPBetPickerTwoOptions::showAmount(engine::Label* label, unsigned long long amount) const {
  // The text has to be set before measuring, as the content size follows from it.
  label->setString(Utils::currency(static_cast<double>(amount)));
  const Size room = lowestButton_->getBoundingBox().size;
  // The content size leaves out the label's own scale, so an earlier shrink does not affect this
  // one and a shorter amount grows back to full size.
  const Size text = label->getContentSize();
  // With room of 150 x 90 and text of 268 x 60 the candidates are 1, 134 / 268 = 0.5 and 1.5, so
  // the scale is 0.5. The 1 stops short texts from being enlarged, and the inner max avoids a
  // division by zero for an empty text.
  label->setScale(std::min({1.0f, (room.width - 16) / std::max(text.width, 1.0f), room.height / std::max(text.height, 1.0f)}));
}

// The buttons are direct children, so their boxes are in picker space and the world point has to
// be converted to it.
bool TPBetPickerTwoOptions::under(const engine::MenuItemSprite* button, const engine::Vec2& worldPoint) const {
  return button->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint));
}

void TPBetPickerTwoOptions::onEnter() {
  TPBetPickerAbstract::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    // The listener stays registered while the picker is hidden, so a hidden picker has to refuse
    // touches here for them to reach what lies behind it.
    if (!isVisibleInHierarchy()) return false;
    for (engine::MenuItemSprite* b : {lowestButton_, highestButton_}) {
      if (under(b, touch->getLocation())) {
        b->selected();
        // Returning at the first hit means that one touch selects a single button.
        return true;
      }
    }
    return false;
  };
  touchListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // The callback may take the picker out of the scene, yet the buttons are still used after the
    // loop; this reference keeps the picker alive until then.
    engine::RefPtr<TPBetPickerTwoOptions> keepAlive(this);
    // The pairs copy the amounts before the loop starts, so a callback that sets new options
    // cannot change what is being reported.
    for (auto [b, amount] : {std::pair{lowestButton_, lowest_}, std::pair{highestButton_, highest_}}) {
      // Both conditions are needed: a touch that starts on one button and ends on the other
      // reports nothing.
      if (b->isSelected() && under(b, touch->getLocation())) {
        playTableSound("sound/click_soft.mp3");
        report(amount);
      }
    }
    // Runs whether or not something was reported, so no button stays highlighted after a lift.
    lowestButton_->unselected();
    highestButton_->unselected();
  };
  touchListener_->onTouchCancelled = [this](engine::Touch*, engine::Event*) {
    lowestButton_->unselected();
    highestButton_->unselected();
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void TPBetPickerTwoOptions::onExit() {
  // The handlers capture a plain this, so the listener must not outlast the picker's time in the
  // scene.
  if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
  touchListener_.reset();
  TPBetPickerAbstract::onExit();
}
