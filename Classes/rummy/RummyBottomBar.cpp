/*
 * Builds and runs the strip of Rummy buttons: init makes the pictures and menu items, lays them
 * out and starts with the DECLARE set showing. Clicks go out through the public callbacks, and the
 * owner switches buttons on and off. Which set is in use is kept only in the visible flags of
 * DECLARE and DISCARD, and hideMessage reads those to bring back the matching panel after a
 * message. While on stage the bar also holds a touch listener that keeps touches on it from
 * reaching what lies below.
 */
#include "rummy/RummyBottomBar.h"

#include "core/GameServices.h"
#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"

using engine::Rect;
using engine::Size;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr const char* kDiscardSound = "table/sound/card_discard.mp3";
constexpr const char* kPanelFrame = "bottom_inset.png";
// The part of the frame picture that stretches starts 40 in from its left and top edges, so the
// corners keep their shape when the panels are resized.
const Rect kPanelInsets(40, 40, 180, 21);
const Size kLeftPanel(340, 96), kRightPanel(335, 96), kDeclarePanel(260, 96);

engine::Sprite* frame(const std::string& name) {
  return engine::Sprite::createWithSpriteFrameName(name);
}

}  // namespace

RummyBottomBar* RummyBottomBar::create() {
  return engine::create<RummyBottomBar>();
}

// Takes a pointer to the callback member, not the function itself, so the member is looked up at
// the moment of the click. The owner can therefore assign or replace callbacks after the bar is
// built. Returns null when the normal picture is missing, which init turns into a failure.
engine::MenuItemSprite* RummyBottomBar::makeButton(const std::string& prefix, const char* sound,
                                                   const std::function<void()> RummyBottomBar::*callback) {
  engine::Sprite* normal = frame(prefix + "_normal.png");
  if (!normal) return nullptr;
  engine::MenuItemSprite* item =
      engine::MenuItemSprite::create(normal, frame(prefix + "_clicked.png"), frame(prefix + "_disabled.png"));
  item->setName("rummy_" + prefix);  // scripts find the buttons by name
  item->setCallback([this, sound, callback](engine::Ref*) {
    if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(sound);
    // A callback nobody has assigned is empty, and calling an empty std::function would throw.
    if (this->*callback) (this->*callback)();
  });
  return item;
}

bool RummyBottomBar::init() {
  if (!Node::init()) return false;
  const Size window = engine::Director::getInstance()->getWinSize();
  setContentSize(Size(window.width, kHeight));

  leftPanel_ = engine::Scale9Sprite::createWithSpriteFrameName(kPanelFrame, kPanelInsets);
  rightPanel_ = engine::Scale9Sprite::createWithSpriteFrameName(kPanelFrame, kPanelInsets);
  declarePanel_ = engine::Scale9Sprite::createWithSpriteFrameName(kPanelFrame, kPanelInsets);
  // DROP has one picture for every state.
  engine::Sprite* dropPicture = frame("drop_normal.png");
  drop_ = dropPicture ? engine::MenuItemSprite::create(dropPicture, nullptr, nullptr) : nullptr;
  group_ = makeButton("group", kClickSound, &RummyBottomBar::groupCallback);
  sort_ = makeButton("sort_btn", kClickSound, &RummyBottomBar::sortCallback);
  discard_ = makeButton("discard", kDiscardSound, &RummyBottomBar::discardCallback);
  finish_ = makeButton("finish", kClickSound, &RummyBottomBar::finishCallback);
  declare_ = makeButton("declare", kClickSound, &RummyBottomBar::declareCallback);
  // Checked before the first use of these pointers; everything below relies on them being set.
  if (!leftPanel_ || !rightPanel_ || !declarePanel_ || !drop_ || !group_ || !sort_ || !discard_ || !finish_ ||
      !declare_) {
    engine::log(engine::LogLevel::Error, "RummyBottomBar: the panel or button pictures are missing");
    return false;
  }
  drop_->setName("rummy_drop");
  drop_->setCallback([this](engine::Ref*) {
    if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
    if (dropCallback) dropCallback();
  });

  leftPanel_->setContentSize(kLeftPanel);
  rightPanel_->setContentSize(kRightPanel);
  declarePanel_->setContentSize(kDeclarePanel);
  for (engine::Scale9Sprite* panel : {leftPanel_.get(), rightPanel_.get(), declarePanel_.get()}) addChild(panel);
  Position::position(leftPanel_, 0, kHeight / 2, 0, 0.5f);
  Position::shift(leftPanel_, 130, 0);
  // Read only after the panel has its size and place: centred at 65 with a height of 96, its
  // bottom is at 65 - 48 = 17. The two right-hand panels then share that bottom line.
  const float panelBottom = leftPanel_->getBoundingBox().getMinY();
  for (engine::Scale9Sprite* panel : {rightPanel_.get(), declarePanel_.get()})
    Position::position(panel, window.width, panelBottom, 1, 0);

  // DROP is placed from the window's top, far from the strip itself, which works because the owner
  // puts the bar at the window's origin.
  Position::position(drop_, window.width, window.height, 1, 1);
  Position::shift(drop_, -20, -123);
  // Each button is placed from a panel or from the button before it, so the panels come first, and
  // moving GROUP or DISCARD also moves SORT or FINISH.
  Position::relative(group_, leftPanel_, 0, 100, 0, 1);
  Position::shift(group_, 6, -13);
  Position::relative(sort_, group_, 100, 100, 0, 1);
  Position::shift(sort_, -11, -13);
  Position::relative(discard_, rightPanel_, 0, 100, 0, 1);
  Position::shift(discard_, 5, -13);
  Position::relative(finish_, discard_, 100, 100, 0, 1);
  Position::shift(finish_, -20, 0);
  Position::relative(declare_, declarePanel_, 0, 100, 0, 1);
  Position::shift(declare_, 6, -13);

  menu_ = engine::Menu::create({drop_.get(), group_.get(), sort_.get(), discard_.get(), finish_.get(), declare_.get()});
  // With the menu at the origin, the items share the coordinates of the panels they were placed
  // against.
  menu_->setPosition(0, 0);
  addChild(menu_);
  message_ = engine::Label::createWithSystemFont("", "Arial", 40);
  addChild(message_);
  Position::position(message_, window.width / 2, 0, 0.5f, 0);
  Position::shift(message_, 50, 60);

  hideMessage();
  showDeclare();
  return true;
}

// Sets all six alike, so a caller that wants only some of them calls this with false and then
// enables those through the getters. DROP brought back that way also needs setVisible.
void RummyBottomBar::setEnabled(bool enabled) {
  for (engine::MenuItemSprite* item :
       {drop_.get(), group_.get(), sort_.get(), discard_.get(), finish_.get(), declare_.get()})
    item->setEnabled(enabled);
  drop_->setVisible(enabled);
}

void RummyBottomBar::showDeclare() {
  rightPanel_->setVisible(false);
  discard_->setVisible(false);
  finish_->setVisible(false);
  declare_->setVisible(true);
  declarePanel_->setVisible(true);
}

void RummyBottomBar::hideDeclare() {
  rightPanel_->setVisible(true);
  discard_->setVisible(true);
  finish_->setVisible(true);
  declare_->setVisible(false);
  declarePanel_->setVisible(false);
}

// A message replaces the buttons until hideMessage runs. Zero or negative seconds, such as the -1
// the Rummy screen passes, start no timer.
void RummyBottomBar::showMessage(const std::string& text, float seconds) {
  // A timer left from an earlier message would otherwise cut this one short.
  unschedule(kHideMessageTimer);
  message_->setString(text);
  // The label keeps its bottom-centre where init put it whatever the text's width.
  const Size window = engine::Director::getInstance()->getWinSize();
  Position::position(message_, window.width / 2 + 50, 60, 0.5f, 0);
  message_->setVisible(true);
  // Hides the menu as a whole and leaves the items' own visible flags alone, since hideMessage
  // needs them to tell which set to show.
  menu_->setVisible(false);
  leftPanel_->setVisible(false);
  rightPanel_->setVisible(false);
  declarePanel_->setVisible(false);
  if (seconds > 0) scheduleOnce([this](float) { hideMessage(); }, seconds, kHideMessageTimer);
}

void RummyBottomBar::hideMessage() {
  leftPanel_->setVisible(true);
  // The panels follow their buttons: DECLARE visible brings back its panel, DISCARD visible the
  // right one.
  declarePanel_->setVisible(declare_->isVisible());
  rightPanel_->setVisible(discard_->isVisible());
  menu_->setVisible(true);
  message_->setVisible(false);
}

void RummyBottomBar::onEnter() {
  Node::onEnter();
  // A touch that begins on the bar is the bar's: the buttons' menu, a child, hears it first.
  touchBarrier_ = engine::EventListenerTouchOneByOne::create();
  touchBarrier_->setSwallowTouches(true);
  touchBarrier_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    // The touch is compared in the bar's own coordinates with its 130-high strip. A hidden bar
    // claims nothing, so touches there go on to the table.
    const engine::Vec2 local = convertToNodeSpace(touch->getLocation());
    return isVisibleInHierarchy() && Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchBarrier_.get(), this);
}

// The listener's callback uses this bar, so it is removed on leaving the stage; onEnter makes a
// new one on the next visit.
void RummyBottomBar::onExit() {
  if (touchBarrier_) getEventDispatcher()->removeEventListener(touchBarrier_.get());
  touchBarrier_.reset();
  Node::onExit();
}
