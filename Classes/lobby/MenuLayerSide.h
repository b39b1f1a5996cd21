#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerCustom;
class EventListenerTouchOneByOne;
class Node;
}  // namespace engine

class QVListLayer;

// The kind of a side-menu entry; 5 and 8 are not used.
enum MenuSideItemType {
  MENU_SIDE_FACEBOOK_LOGIN = 0,
  MENU_SIDE_POPUP = 1,
  MENU_SIDE_VOLUME = 2,
  MENU_SIDE_MUSIC = 3,
  MENU_SIDE_GET_CHIPS = 4,
  MENU_SIDE_CONTACT_US = 6,
  MENU_SIDE_RATE_US = 7,
  MENU_SIDE_CUSTOM = 9,
};

// The slide-in menu of the lobby and the game screens: a dimmed window with a panel at the left or
// right edge holding the logo and a list of entries. The standard entries are built in; a screen
// adds its own with an action, optionally behind the leave-the-game question. A tap that begins
// and ends outside the panel's list closes the menu.
class MenuLayerSide : public engine::LayerColor {
 public:
  static constexpr float kWidth = 368;
  static constexpr float kListHeight = 654;
  static constexpr float kRowHeight = 90;
  static constexpr int kSlots = 10;
  static constexpr const char* kLeaveQuestion = "Are you sure you want to leave the game ?";

  // The integer is accepted for the callers' sake and has no effect. The caller adds the menu to
  // its screen.
  static MenuLayerSide* create(bool left, int unused);

  using engine::LayerColor::init;
  bool init(bool left);

  void addItem(MenuSideItemType type);
  void addCustomItem(const std::string& picture, const std::string& text, std::function<void()> action);
  void addPopupItem(const std::string& picture, const std::string& text, std::function<void()> action);
  // One entry: the tinted picture and its text, 368 x 90.
  engine::Node* createNode(const std::string& picture, const std::string& text);
  bool onItemClicked(int index, engine::Node* item, const engine::Vec2& point);

  QVListLayer* getList() const { return list_.get(); }
  const std::vector<MenuSideItemType>& getItemTypes() const { return types_; }

  void onEnter() override;
  void onExit() override;

 private:
  void appendActionItem(MenuSideItemType type, const std::string& picture, const std::string& text,
                        std::function<void()> action);
  void addSwitch(MenuSideItemType type);
  void toggleSwitch(engine::Node* item, const char* key, bool music);
  void askBeforeLeaving(int index);
  void mailSupport();
  void dimSocialEntries();
  bool outsideList(const engine::Vec2& worldPoint) const;

  engine::Size window_;
  engine::RefPtr<QVListLayer> list_;
  std::vector<MenuSideItemType> types_;
  std::vector<std::function<void()>> actions_;
  std::map<int, size_t> actionIndex_;
  bool startedOutside_ = false;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
  engine::RefPtr<engine::EventListenerCustom> loggedInListener_;
};
