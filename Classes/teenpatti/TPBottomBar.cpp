/*
 * Builds the Teen Patti action bar and switches it between the player's own moves and the answer
 * to a sideshow request. All the buttons are made once, in init, and several share one place, so
 * the state methods mostly choose which of them is visible. showPossible_ and blind_ remember the
 * last choice while its buttons are hidden, and normal() restores the bar from them. The picker is
 * held through its abstract type, so the two kinds can be swapped while the bar is in use. Clicks
 * leave through the bar's callbacks, picked amounts through the picker's resultCallback.
 */
#include "teenpatti/TPBottomBar.h"

#include <tuple>

#include "core/Position.h"
#include "core/User.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "table/TableSound.h"
#include "teenpatti/TPBetPickerSlider.h"
#include "teenpatti/TPBetPickerTwoOptions.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kClick = "sound/click_soft.mp3";
constexpr const char* kAllInSound = "table/sound/chips_allin.mp3";
const Rect kInsetCaps(40, 40, 180, 21);
constexpr float kWoodY = 110, kLedgeHeight = 24;

// Answers null when the picture is missing; buildBackground tests for that once all three insets
// have been asked for.
engine::Scale9Sprite* inset(float width) {
  engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName("bottom_inset.png", kInsetCaps);
  if (sprite) sprite->setContentSize(Size(width, 96));
  return sprite;
}

float windowWidth() { return engine::Director::getInstance()->getWinSize().width; }

}  // namespace

TPBottomBar* TPBottomBar::create() { return engine::create<TPBottomBar>(); }

bool TPBottomBar::init() {
  if (!Layer::init()) return false;
  if (!buildBackground() || !buildButtons()) {
    engine::log(engine::LogLevel::Error, "TPBottomBar: the bar's pictures or font are missing");
    return false;
  }
  picker_ = TPBetPickerTwoOptions::create();
  if (!picker_) return false;
  // Added after the background and the buttons, so the picker is drawn over them.
  addChild(picker_);
  placePicker();
  return true;
}

bool TPBottomBar::buildBackground() {
  const float width = windowWidth();
  // The wood is the board of the Rummy rack; here only its foot shows, as the ledge between the
  // leather and the felt, so that the player's own seat above stays in sight.
  engine::ClippingRectangleNode* ledge = engine::ClippingRectangleNode::create(Rect(0, kWoodY, width, kLedgeHeight));
  addChild(ledge);
  for (const auto& [frame, y, parent] : {std::tuple<const char*, float, engine::Node*>{"wood.jpg", kWoodY, ledge},
                                         std::tuple<const char*, float, engine::Node*>{"bottom_leather_bg.png", 0, this}}) {
    // Tiles go on until the right edge is covered, and the last one may hang over it: a window
    // 1000 wide with tiles 300 wide gets four, at 0, 300, 600 and 900.
    for (float x = 0; x < width;) {
      engine::Sprite* tile = engine::Sprite::createWithSpriteFrameName(frame);
      // A tile without width would never move x on, and the loop would not end.
      if (!tile || tile->getContentSize().width <= 0) return false;
      tile->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
      tile->setPosition(x, y);
      parent->addChild(tile);
      x += tile->getContentSize().width;
    }
  }
  leftInset_ = inset(260);
  rightInset_ = inset(432);
  sideshowInset_ = inset(260);
  if (!leftInset_ || !rightInset_ || !sideshowInset_) return false;
  for (engine::Scale9Sprite* s : {leftInset_, rightInset_, sideshowInset_}) addChild(s);
  Position::window(leftInset_, 0, 0, 0, 0);
  Position::shift(leftInset_, 10, 16);
  Position::window(rightInset_, 100, 0, 1, 0);
  Position::shift(rightInset_, -10, 16);
  // Shares the right corner with rightInset_, so only one of the two is meant to show at a time:
  // sideshow() and normal() swap them.
  Position::window(sideshowInset_, 100, 0, 1, 0);
  Position::shift(sideshowInset_, -10, 16);
  sideshowInset_->setVisible(false);
  return true;
}

// Takes a pointer to the callback member instead of a copy, and the member is read at the moment
// of the click. That lets a screen set or replace a callback long after init. The pointer has to
// stay valid as long as the button does, which holds for the bar's own members.
engine::MenuItemSprite* TPBottomBar::makeButton(const std::string& name, bool canDisable, const char* sound,
                                                std::function<void()>* callback) {
  engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(name + "_normal.png");
  engine::Sprite* clicked = engine::Sprite::createWithSpriteFrameName(name + "_clicked.png");
  engine::Sprite* disabled = canDisable ? engine::Sprite::createWithSpriteFrameName(name + "_disabled.png") : nullptr;
  // The disabled picture counts as missing only for a button that asked for one.
  if (!normal || !clicked || (canDisable && !disabled)) return nullptr;
  engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, clicked, disabled, [sound, callback](engine::Ref*) {
    playTableSound(sound);
    // A callback that was never set is skipped; only the sound plays.
    if (*callback) (*callback)();
  });
  item->setName("teenpatti_" + name);  // scripts find the buttons by name
  // menu_ has to exist by now, which is why buildButtons creates it before the first button.
  menu_->addChild(item);
  return item;
}

bool TPBottomBar::buildButtons() {
  menu_ = engine::Menu::create();
  menu_->setPosition(0, 0);
  addChild(menu_);
  sideshowButton_ = makeButton("side_show", true, kClick, &sideshowCallback);
  showButton_ = makeButton("show", true, kClick, &showCallback);
  packButton_ = makeButton("pack", true, kClick, &packCallback);
  chaalButton_ = makeButton("chaal", true, kClick, &chaalCallback);
  // Blind shares chaalCallback: the two buttons differ in picture only, and the receiver has to
  // know from elsewhere whether the player is blind.
  blindButton_ = makeButton("blind", true, kClick, &chaalCallback);
  // Made without a disabled picture, which is why setEnabled hides it where other buttons are
  // greyed out.
  allInButton_ = makeButton("allin", false, kAllInSound, &allInCallback);
  acceptButton_ = makeButton("accept_btn", false, kClick, &acceptCallback);
  declineButton_ = makeButton("decline_btn", false, kClick, &declineCallback);
  requestLabel_ = engine::Label::createWithBMFont("teenpatti/conduit_24.fnt", "Guest has requested a Side Show");
  // One test for everything made above, placed before the layout because that reads the buttons'
  // boxes.
  for (engine::Node* n : std::initializer_list<engine::Node*>{sideshowButton_, showButton_, packButton_, chaalButton_,
                                                              blindButton_, allInButton_, acceptButton_,
                                                              declineButton_, requestLabel_})
    if (!n) return false;

  // The menu sits at the bar's origin: the insets' boxes are in the buttons' space too.
  Position::relative(sideshowButton_, leftInset_, 50, 50, 0.5f, 0.5f);
  Position::shift(sideshowButton_, -1, -10);
  // Both stand on the same top left corner; setShowPossible shows one and hides the other.
  Position::relative(showButton_, sideshowButton_, 0, 100, 0, 1);
  Position::relative(packButton_, rightInset_, 0, 50, 0, 0.5f);
  Position::shift(packButton_, 8, -10);
  Position::relative(chaalButton_, packButton_, 100, 100, 0, 1);
  Position::shift(chaalButton_, -17, 0);
  // Blind and all-in are laid over chaal, blind aligned at its top left corner and all-in at its
  // top right.
  Position::relative(blindButton_, chaalButton_, 0, 100, 0, 1);
  Position::relative(allInButton_, chaalButton_, 100, 100, 1, 1);
  Position::relative(acceptButton_, sideshowInset_, 0, 50, 0, 0.5f);
  Position::shift(acceptButton_, 8, -11);
  // Decline takes the left inset, where sideshow and show stand during normal play, so those two
  // have to be hidden while it is visible.
  Position::relative(declineButton_, leftInset_, 0, 50, 0, 0.5f);
  Position::shift(declineButton_, 8, -11);
  addChild(requestLabel_);
  Position::window(requestLabel_, 50, 0, 0.5f, 0);
  Position::shift(requestLabel_, 0, 50);

  for (engine::Node* hidden : std::initializer_list<engine::Node*>{showButton_, chaalButton_, allInButton_,
                                                                   acceptButton_, declineButton_, requestLabel_})
    hidden->setVisible(false);
  return true;
}

// Depends on slider_, so that has to be up to date before the call. Both kinds are placed by their
// bottom right corner: the slider flush with the window's edge and 120 up, the two buttons 20 in
// from the edge and 130 up.
void TPBottomBar::placePicker() {
  const float width = windowWidth();
  if (slider_) {
    Position::position(picker_, width, 0, 1, 0);
    Position::shift(picker_, 0, 120);
  } else {
    Position::position(picker_, width, 0, 1, 0);
    Position::shift(picker_, -20, 130);
  }
}

// Disabling also closes the picker, but enabling does not open it again; that takes a call of
// setPickerVisible. Accept and decline are not affected.
void TPBottomBar::setEnabled(bool enabled) {
  for (engine::MenuItemSprite* b : {sideshowButton_, chaalButton_, blindButton_, packButton_, showButton_})
    b->setEnabled(enabled);
  if (enabled) return;
  picker_->setVisible(false);
  if (allInButton_->isVisible()) {
    allInButton_->setVisible(false);
    chaalButton_->setVisible(true);
  }
}

void TPBottomBar::setShowPossible(bool possible) {
  // Kept so that normal() can bring back the right one of the two buttons after a sideshow request
  // has hidden both.
  showPossible_ = possible;
  showButton_->setVisible(possible);
  sideshowButton_->setVisible(!possible);
}

// Changes only whether the button can be clicked; whether it is seen is up to setShowPossible.
void TPBottomBar::setSideshowPossible(bool possible) { sideshowButton_->setEnabled(possible); }

void TPBottomBar::setBlind(bool blind) {
  blind_ = blind;
  // When neither button is visible, all-in or a sideshow request has taken over. Then the choice
  // is only remembered, and setAllInOnly(false) or normal() applies it later; showing a button
  // here would put it on top of that state.
  if (!blindButton_->isVisible() && !chaalButton_->isVisible()) return;
  blindButton_->setVisible(blind);
  chaalButton_->setVisible(!blind);
}

// Leaves exactly one of the three buttons visible. When all-in ends, blind_ decides which of the
// other two comes back.
void TPBottomBar::setAllInOnly(bool allInOnly) {
  allInButton_->setVisible(allInOnly);
  blindButton_->setVisible(!allInOnly && blind_);
  chaalButton_->setVisible(!allInOnly && !blind_);
}

void TPBottomBar::setChaalEnabled(bool enabled) {
  // Both are set, including the hidden one, so a later change between blind and chaal keeps the
  // same state.
  chaalButton_->setEnabled(enabled);
  blindButton_->setEnabled(enabled);
}

void TPBottomBar::setChaalRange(long long lowest, long long highest) {
  // All-in means that the highest amount equals the player's coins, for example 5000 and 5000. The
  // sign is tested first, since a negative amount would turn into a huge unsigned one in the cast.
  const bool allIn = highest >= 0 && static_cast<uint64_t>(highest) == User::getInstance()->getCoins();
  // Negative amounts become 0 for the same reason: the picker takes unsigned values.
  picker_->setOptions(static_cast<unsigned long long>(std::max(0LL, lowest)),
                      static_cast<unsigned long long>(std::max(0LL, highest)), allIn);
}

// Can be called again while a request is showing; the second call just replaces the name in the
// text.
void TPBottomBar::sideshow(const std::string& name) {
  rightInset_->setVisible(false);
  leftInset_->setVisible(true);
  sideshowInset_->setVisible(true);
  for (engine::MenuItemSprite* b : {acceptButton_, declineButton_}) {
    b->setVisible(true);
    // setEnabled does not cover these two, so they are made clickable here, even when the rest of
    // the bar is disabled.
    b->setEnabled(true);
  }
  for (engine::MenuItemSprite* b : {sideshowButton_, showButton_, chaalButton_, blindButton_, packButton_})
    b->setVisible(false);
  requestLabel_->setString(name + " has requested a side show");
  requestLabel_->setVisible(true);
}

// Undoes what sideshow() hid and showed. It changes visibility only, so buttons that were disabled
// come back disabled.
void TPBottomBar::normal() {
  for (engine::Node* n : std::initializer_list<engine::Node*>{sideshowInset_, requestLabel_, acceptButton_, declineButton_})
    n->setVisible(false);
  leftInset_->setVisible(true);
  rightInset_->setVisible(true);
  packButton_->setVisible(true);
  // Show and sideshow share one place: the one last offered stands there.
  setShowPossible(showPossible_);
  blindButton_->setVisible(blind_);
  chaalButton_->setVisible(!blind_);
}

void TPBottomBar::setBetPickerTypeSlider(bool slider) {
  // Asking for the kind already in place keeps the current picker, along with its range and
  // callback.
  if (slider == slider_) return;
  TPBetPickerAbstract* next = slider ? static_cast<TPBetPickerAbstract*>(
                                           TPBetPickerSlider::create(engine::Director::getInstance()->getWinSize().height - 120))
                                     : TPBetPickerTwoOptions::create();
  // If the new picker cannot be made, the old one stays in place and goes on working, as nothing
  // has been changed yet.
  if (!next) return;
  // The callback and the visibility have to be taken over before removeFromParent, which may
  // destroy the old picker. Thanks to this a screen sets its callback once and need not know about
  // the swap.
  next->resultCallback = std::move(picker_->resultCallback);
  next->setVisible(picker_->isVisible());
  picker_->removeFromParent();
  picker_ = next;
  // Has to be set before placePicker, which chooses the position by it.
  slider_ = slider;
  addChild(picker_);
  placePicker();
}

// Hiding is enough to stop input too, because both pickers refuse touches while they are not
// visible.
void TPBottomBar::setPickerVisible(bool visible) { picker_->setVisible(visible); }
bool TPBottomBar::isPickerVisible() const { return picker_->isVisible(); }
