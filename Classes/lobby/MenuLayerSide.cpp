/*
 * Builds a side panel, fills it with rows and turns a tap on a row into its effect. A row's
 * position in list_ ties the state together: types_ holds the kind of the row at the same index,
 * and actionIndex_ leads from that index to an entry of actions_ for rows that brought their own
 * callback. A row and its kind must therefore be added in the same step. A tap goes from the
 * list's callback to onItemClicked, which picks the effect by kind. The listeners for outside
 * touches and for the login event exist from onEnter to onExit.
 */
#include "lobby/MenuLayerSide.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "core/GameServices.h"
#include "core/Position.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Device.h"
#include "engine/services/UserDefault.h"
#include "ui/PopupLayer.h"
#include "ui/QVListLayer.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kClickSound = "sound/click_soft.mp3";
constexpr const char* kFont = "fonts/din_40.fnt";
constexpr const char* kVolumeKey = "volume";
constexpr const char* kMusicKey = "music";
// The list reaches up to 654, so a logo of the full height of 94 spans 664 to 758 and stays clear
// of it.
constexpr float kLogoCentreY = 711;
constexpr float kLogoMaxWidth = 348;
constexpr float kLogoMaxHeight = 94;
constexpr float kIconSize = 48;
constexpr int kTextLimit = 32;
const engine::Color3B kEntryTint(255, 200, 200);

struct StandardEntry {
  MenuSideItemType type;
  const char* picture;
  const char* text;
};

constexpr StandardEntry kStandardEntries[] = {
    {MENU_SIDE_FACEBOOK_LOGIN, "icon_facebook.png", "FACEBOOK LOGIN"},
    {MENU_SIDE_GET_CHIPS, "icon_cash.png", "GET CHIPS"},
    {MENU_SIDE_CONTACT_US, "icon_email.png", "CONTACT US"},
    {MENU_SIDE_RATE_US, "icon_star.png", "RATE US"},
};

const StandardEntry* standardEntry(MenuSideItemType type) {
  for (const StandardEntry& entry : kStandardEntries) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

void playClick() {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(kClickSound);
}

}  // namespace

MenuLayerSide* MenuLayerSide::create(bool left, int) {
  return engine::create<MenuLayerSide>(left);
}

bool MenuLayerSide::init(bool left) {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, 150))) return false;
  window_ = engine::Director::getInstance()->getWinSize();
  setName("side_menu");

  engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("sidebar_bg.png");
  engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("logo_slots.png");
  list_ = QVListLayer::create(Size(kWidth, kListHeight));
  if (!background || !logo || !list_) {
    engine::log(engine::LogLevel::Error, "MenuLayerSide: a picture of the panel is missing");
    return false;
  }

  background->setScaleY(window_.height / background->getContentSize().height);
  addChild(background);
  if (left) {
    Position::position(background, 0, 0, 0, 0);
  } else {
    Position::position(background, window_.width, 0, 1, 0);
    Position::shift(background, 10, 0);
  }

  // Leather strips edge to edge along the top, each overlapping the previous by 1 unit; the last
  // one is pulled back so that the strip ends exactly at the panel's width.
  float covered = 0;
  engine::Sprite* previous = nullptr;
  // With strips 100 wide, covered goes 100, 199, 298, 397; the fourth overshoots 368 by 29 and
  // moves back by 29, leftwards on a left panel and rightwards on a right one. If the picture is
  // missing, the loop ends and the panel goes without strips.
  while (covered < kWidth) {
    engine::Sprite* strip = engine::Sprite::createWithSpriteFrameName("new_leather_strip.png");
    if (!strip) break;
    addChild(strip, 2);
    const float width = strip->getContentSize().width;
    if (!previous) {
      Position::position(strip, left ? 0 : window_.width, window_.height, left ? 0 : 1, 1);
      covered = width;
    } else {
      const engine::Rect box = previous->getBoundingBox();
      Position::position(strip, left ? box.getMaxX() - 1 : box.getMinX() + 1, box.getMaxY(), left ? 0 : 1, 1);
      covered += width - 1;
    }
    if (covered > kWidth) Position::shift(strip, left ? kWidth - covered : covered - kWidth, 0);
    previous = strip;
  }

  const Size logoSize = logo->getContentSize();
  // The smaller ratio satisfies both limits and keeps the proportions: a 696 x 94 logo gets
  // min(0.5, 1) and ends up 348 x 47.
  logo->setScale(std::min(kLogoMaxWidth / logoSize.width, kLogoMaxHeight / logoSize.height));
  addChild(logo, 3);
  Position::position(logo, left ? kWidth / 2 : window_.width - kWidth / 2, kLogoCentreY, 0.5f, 0.5f);

  list_->setItemSelectColor(engine::Color4B(100, 0, 0, 50));
  list_->setDrawLine(true);
  list_->itemClickedCallback = [this](int index, engine::Node* item, const Vec2& point) {
    return onItemClicked(index, item, point);
  };
  list_->reset(kSlots, kRowHeight);
  addChild(list_);
  Position::position(list_, left ? 0 : window_.width - kWidth, 0, 0, 0);
  return true;
}

engine::Node* MenuLayerSide::createNode(const std::string& picture, const std::string& text) {
  engine::Node* node = engine::Node::create();
  node->setContentSize(Size(kWidth, kRowHeight));
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(picture);
  engine::Label* label = engine::Label::createWithBMFont(kFont, Utils::limitString(text, kTextLimit),
                                                         engine::TextHAlignment::Left);
  // The node returned here is empty but still becomes a row, so the indexes of later rows stay in
  // step with types_.
  if (!icon || !label) {
    engine::log(engine::LogLevel::Error, "MenuLayerSide: the entry %s has no picture or font", text.c_str());
    return node;
  }
  icon->setColor(kEntryTint);
  const Size iconSize = icon->getContentSize();
  icon->setScale(std::min(kIconSize / iconSize.width, kIconSize / iconSize.height));
  node->addChild(icon);
  Position::parent(icon, 0, 50, 0, 0.5f);
  Position::shift(icon, 12, 0);
  label->setColor(kEntryTint);
  node->addChild(label, 1);
  Position::relative(label, icon, 100, 50, 0, 0.5f);
  Position::shift(label, 20, -5);
  // A text wider than the panel would run off its edge: it shrinks to end 12 units inside.
  const engine::Rect box = label->getBoundingBox();
  const float room = kWidth - 12 - box.getMinX();
  if (box.size.width > room && room > 0) {
    // A text that starts at x 92 has 368 - 12 - 92 = 264 units of room; at 400 wide it is scaled
    // by 0.66. The box dates from before the scaling, so placing the text by its left edge keeps
    // the gap to the picture.
    label->setScale(room / label->getContentSize().width);
    Position::position(label, box.getMinX(), box.getMidY(), 0, 0.5f);
  }
  return node;
}

// Adds a built-in row and, after the switch, its kind. A path that adds no row has to return
// before the push_back, or later rows would be looked up under the wrong kind. The popup and
// custom kinds end in the default branch: they need a callback and go through appendActionItem.
void MenuLayerSide::addItem(MenuSideItemType type) {
  switch (type) {
    case MENU_SIDE_FACEBOOK_LOGIN:
      // A player already logged in with the social platform has no use for the entry.
      if (User::getInstance()->isFacebook()) return;
      [[fallthrough]];
    case MENU_SIDE_GET_CHIPS:
    case MENU_SIDE_CONTACT_US:
    case MENU_SIDE_RATE_US: {
      // The table covers the four kinds that get here, so the result is not tested; a new case
      // needs a new table line.
      const StandardEntry* entry = standardEntry(type);
      list_->addItem(createNode(entry->picture, entry->text));
      break;
    }
    case MENU_SIDE_VOLUME:
    case MENU_SIDE_MUSIC:
      addSwitch(type);
      break;
    default:
      engine::log(engine::LogLevel::Error, "assertion failed: MenuLayerSide::addItem with type %d",
                  static_cast<int>(type));
      // No entry, so no kind either: kinds and list positions stay aligned.
      return;
  }
  types_.push_back(type);
}

// Both states share one row and only their visibility changes later; toggleSwitch finds them by
// the names set here. A setting that was never stored counts as on in both methods, so the picture
// and the value agree.
void MenuLayerSide::addSwitch(MenuSideItemType type) {
  const bool volume = type == MENU_SIDE_VOLUME;
  engine::Node* holder = engine::Node::create();
  holder->setContentSize(Size(kWidth, kRowHeight));
  engine::Node* on = volume ? createNode("icon_volume.png", "VOLUME ON") : createNode("icon_music.png", "MUSIC ON");
  engine::Node* off =
      volume ? createNode("icon_volume_off.png", "VOLUME OFF") : createNode("icon_music_off.png", "MUSIC OFF");
  on->setName("on");
  off->setName("off");
  for (engine::Node* state : {on, off}) {
    holder->addChild(state);
    Position::parent(state, 50, 50, 0.5f, 0.5f);
  }
  const bool enabled = GameServices::userDefault().getBoolForKey(volume ? kVolumeKey : kMusicKey, true);
  on->setVisible(enabled);
  off->setVisible(!enabled);
  list_->addItem(holder);
}

void MenuLayerSide::appendActionItem(MenuSideItemType type, const std::string& picture, const std::string& text,
                                     std::function<void()> action) {
  list_->addItem(createNode(picture, text));
  // The sizes are read before the push_backs, while they still equal the index of the new row and
  // of the new action. After three built-in rows, the first custom row is stored as
  // actionIndex_[3] = 0.
  actionIndex_[static_cast<int>(types_.size())] = actions_.size();
  types_.push_back(type);
  actions_.push_back(std::move(action));
}

void MenuLayerSide::addCustomItem(const std::string& picture, const std::string& text, std::function<void()> action) {
  appendActionItem(MENU_SIDE_CUSTOM, picture, text, std::move(action));
}

void MenuLayerSide::addPopupItem(const std::string& picture, const std::string& text, std::function<void()> action) {
  appendActionItem(MENU_SIDE_POPUP, picture, text, std::move(action));
}

bool MenuLayerSide::onItemClicked(int index, engine::Node* item, const Vec2&) {
  if (index < 0 || index >= static_cast<int>(types_.size()) || !item) return false;
  // An effect may take the menu off its screen and drop the last reference; this one keeps the
  // object alive until the method returns.
  engine::RefPtr<MenuLayerSide> keepAlive(this);
  playClick();
  switch (types_[static_cast<size_t>(index)]) {
    case MENU_SIDE_FACEBOOK_LOGIN:
      User::getInstance()->loginUsingFacebook();
      break;
    case MENU_SIDE_POPUP:
      askBeforeLeaving(index);
      break;
    case MENU_SIDE_VOLUME:
      toggleSwitch(item, kVolumeKey, false);
      break;
    case MENU_SIDE_MUSIC:
      toggleSwitch(item, kMusicKey, true);
      break;
    case MENU_SIDE_GET_CHIPS:
      getEventDispatcher()->dispatchCustomEvent("qv_buy_chips");
      break;
    case MENU_SIDE_CONTACT_US:
      mailSupport();
      break;
    case MENU_SIDE_RATE_US:
      User::getInstance()->rate();
      break;
    case MENU_SIDE_CUSTOM: {
      const auto found = actionIndex_.find(index);
      if (found == actionIndex_.end()) break;
      // A copy: the action may remove the menu, and the menu's actions with it.
      const std::function<void()> action = actions_[found->second];
      if (action) action();
      break;
    }
  }
  return true;
}

// The action is not run here but handed to the question as its okCallback, so it waits for the
// player's consent. The menu hides first, and while hidden its touch listener claims no touches.
void MenuLayerSide::askBeforeLeaving(int index) {
  setVisible(false);
  const auto found = actionIndex_.find(index);
  if (found == actionIndex_.end()) return;
  PopupLayer* question = PopupLayer::create(kLeaveQuestion, "Yes", "Stay Here");
  if (!question) return;
  question->okCallback = actions_[found->second];
  question->show();
}

// Flips the stored value, then brings the sound and the row into line with it. With nothing stored
// yet, the first tap stores false. Without an audio engine the setting is still saved.
void MenuLayerSide::toggleSwitch(engine::Node* item, const char* key, bool music) {
  engine::UserDefault& store = GameServices::userDefault();
  const bool enabled = !store.getBoolForKey(key, true);
  store.setBoolForKey(key, enabled);
  if (engine::AudioEngine* audio = GameServices::audio()) {
    if (music) {
      audio->setBackgroundMusicVolume(enabled ? 1.0f : 0.0f);
    } else {
      audio->setEffectsVolume(enabled ? 1.0f : 0.0f);
    }
  }
  if (engine::Node* on = item->getChildByName("on")) on->setVisible(enabled);
  if (engine::Node* off = item->getChildByName("off")) off->setVisible(!enabled);
  store.flush();
}

void MenuLayerSide::mailSupport() {
  User* user = User::getInstance();
  char subject[64];
  std::snprintf(subject, sizeof subject, "User %d needs help", user->getUserId());
  char chips[48];
  std::snprintf(chips, sizeof chips, "Chips=%" PRIu64, user->getCoins());
  const std::string body = std::string(chips) + "\n\n Write your message below.\n\n";
  std::string address = GameServices::settings().supportAddress;
  // Searching backwards from position 0 tests only the beginning, so an address configured with or
  // without the prefix works.
  if (address.rfind("mailto:", 0) != 0) address = "mailto:" + address;
  GameServices::device().openUrl(address + "?subject=" + Utils::UriEncode(subject) + "&body=" + Utils::UriEncode(body));
}

// addItem leaves the login entry out for a player who is already logged in, so this matters for a
// menu built before the login. The entry is dimmed rather than removed, because removal would
// shift the indexes of the rows after it.
void MenuLayerSide::dimSocialEntries() {
  const uint8_t opacity = User::getInstance()->isFacebook() ? 100 : 255;
  for (size_t i = 0; i < types_.size(); ++i) {
    if (types_[i] != MENU_SIDE_FACEBOOK_LOGIN) continue;
    if (engine::Node* entry = list_->getItem(static_cast<int>(i))) {
      for (engine::Node* child : entry->getChildren()) child->setOpacity(opacity);
    }
  }
}

// The box of list_ is in this layer's coordinates, so the world point is converted first. The logo
// lies above the list and therefore counts as outside.
bool MenuLayerSide::outsideList(const Vec2& worldPoint) const {
  return !list_->getBoundingBox().containsPoint(convertToNodeSpace(worldPoint));
}

void MenuLayerSide::onEnter() {
  LayerColor::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    // A hidden menu must not swallow touches meant for what is shown instead, such as the question
    // of askBeforeLeaving.
    if (!isVisible()) return false;
    startedOutside_ = outsideList(touch->getLocation());
    event->stopPropagation();
    return true;
  };
  touchListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
    // Both ends of the touch have to lie outside, so a drag that starts or ends on the list leaves
    // the menu open.
    if (startedOutside_ && outsideList(touch->getLocation())) {
      engine::RefPtr<MenuLayerSide> keepAlive(this);
      removeFromParent();
    }
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
  loggedInListener_ = getEventDispatcher()->addCustomEventListener(
      "qv_logged_in", [this](engine::EventCustom*) { dimSocialEntries(); }, this);
}

// The callbacks capture this, so the listeners must not outlive the menu's time on screen; onEnter
// creates new ones when it returns.
void MenuLayerSide::onExit() {
  getEventDispatcher()->removeEventListener(touchListener_);
  getEventDispatcher()->removeEventListener(loggedInListener_);
  touchListener_ = nullptr;
  loggedInListener_ = nullptr;
  LayerColor::onExit();
}
