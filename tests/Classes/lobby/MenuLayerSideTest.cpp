/*
 * Exercises the side menu mostly through real touches: entries are added, their centres tapped,
 * and the effects read from the store, the audio double, the raised events and the opened
 * addresses. The first tests build the menu on its own at the left or right edge, while the last
 * opens it from the lobby's two buttons and checks which entries each gives it. Menus stay in the
 * scene until they close or are removed, so tests that open several must mind which one a lookup
 * or a tap reaches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LobbyFixture.h"
#include "core/Utils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/MenuLayerSide.h"
#include "ui/PopupLayer.h"
#include "ui/QVListLayer.h"

namespace lobby_test {
namespace {

using engine::Vec2;

class MenuLayerSideTest : public LobbyFixture {
 protected:
  MenuLayerSide* open(bool left) {
    MenuLayerSide* side = MenuLayerSide::create(left, 4);
    director_.director()->getRunningScene()->addChild(side, 100);
    return side;
  }
  static Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
  // The tap goes through the touch dispatch, so the entry must be on screen and not covered, and
  // the index counts entries actually in the list, not calls to addItem.
  void tapEntry(MenuLayerSide* side, int index) { director_.tap(centreOf(side->getList()->getItem(index))); }
  // Gives the first label among the direct children, or an empty text for an entry without one.
  static std::string textOf(engine::Node* entry) {
    for (engine::Node* child : entry->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "";
  }
  // A social player is a logged-in one who also has quorvin_fbid in the store; logIn alone still
  // leaves the login entry in the menu.
  void socialLogIn() {
    logIn();
    store_.setStringForKey("quorvin_fbid", "100000000000001");
  }
};

// A social player gets no login entry; every other entry keeps its own action, and a kind that
// has no entry (the assertion case) does not shift the ones after it.
TEST_F(MenuLayerSideTest, EntriesKeepTheirKindsAndActionsWhenOneIsSkipped) {
  socialLogIn();
  MenuLayerSide* side = open(true);
  int custom = 0;
  side->addItem(MENU_SIDE_FACEBOOK_LOGIN);
  side->addItem(MENU_SIDE_CUSTOM);  // not a standard entry: logged, nothing added
  side->addItem(MENU_SIDE_GET_CHIPS);
  side->addCustomItem("icon_help.png", "HELP", [&] { ++custom; });
  side->addItem(MENU_SIDE_RATE_US);
  EXPECT_TRUE(anyLogLineContains("assertion failed: MenuLayerSide::addItem"));
  // Five calls leave three entries: the login is skipped for this player and the bare custom kind
  // is refused. GET CHIPS is therefore 0, HELP 1 and RATE US 2, and the list of kinds has to skip
  // the same ones or a tap would run a neighbour's action.
  ASSERT_EQ(side->getList()->getItemCount(), 3);
  EXPECT_EQ(side->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_GET_CHIPS, MENU_SIDE_CUSTOM, MENU_SIDE_RATE_US}));
  EXPECT_EQ(textOf(side->getList()->getItem(0)), "GET CHIPS");

  tapEntry(side, 0);
  EXPECT_EQ(raised("qv_buy_chips"), 1);
  EXPECT_TRUE(played("sound/click_soft.mp3"));
  tapEntry(side, 1);
  EXPECT_EQ(custom, 1);
  EXPECT_EQ(side->getParent(), director_.director()->getRunningScene()) << "a custom action leaves the menu open";
  // An index past the last entry is answered with false and runs nothing.
  EXPECT_FALSE(side->onItemClicked(7, side->getList()->getItem(0), Vec2()));
}

TEST_F(MenuLayerSideTest, SwitchesStoreTheSettingAndSetTheVolume) {
  MenuLayerSide* side = open(false);
  side->addItem(MENU_SIDE_VOLUME);
  side->addItem(MENU_SIDE_MUSIC);
  engine::Node* volume = side->getList()->getItem(0);
  EXPECT_TRUE(volume->getChildByName("on")->isVisible());
  EXPECT_FALSE(volume->getChildByName("off")->isVisible());

  tapEntry(side, 0);
  // The fallback is the opposite of the expected value, so the check passes only if the tap really
  // stored the setting.
  EXPECT_FALSE(store_.getBoolForKey("volume", true));
  EXPECT_EQ(audio_.getEffectsVolume(), 0.0f);
  EXPECT_FALSE(volume->getChildByName("on")->isVisible());
  EXPECT_TRUE(volume->getChildByName("off")->isVisible());
  tapEntry(side, 0);
  EXPECT_TRUE(store_.getBoolForKey("volume", false));
  EXPECT_EQ(audio_.getEffectsVolume(), 1.0f);

  // The setting must be in the store before the entry is added, because the switch takes its first
  // state from there.
  store_.setBoolForKey("music", false);
  MenuLayerSide* second = open(true);
  second->addItem(MENU_SIDE_MUSIC);
  EXPECT_TRUE(second->getList()->getItem(0)->getChildByName("off")->isVisible()) << "built from the setting";
  // The volume is set to 0 by hand so that the 1 read below can only come from the tap.
  audio_.setBackgroundMusicVolume(0);
  tapEntry(second, 0);
  EXPECT_TRUE(store_.getBoolForKey("music", false));
  EXPECT_EQ(audio_.getBackgroundMusicVolume(), 1.0f);
}

TEST_F(MenuLayerSideTest, ATapOutsideClosesButADragFromTheListDoesNot) {
  MenuLayerSide* side = open(true);
  side->addItem(MENU_SIDE_RATE_US);
  // Closing removes the menu from its parent, so this reference keeps it alive for the getParent
  // check afterwards.
  engine::RefPtr<MenuLayerSide> keep(side);
  // The panel covers x from 0 to 368. The drag starts inside it and ends outside, so it must not
  // count as a tap outside; the touch at 800 is outside from start to end.
  director_.drag(Vec2(100, 300), Vec2(800, 300));
  EXPECT_NE(side->getParent(), nullptr);
  director_.tap(Vec2(800, 300));
  EXPECT_EQ(side->getParent(), nullptr);
}

TEST_F(MenuLayerSideTest, LeavingAsksFirstAndStayHereLeavesTheMenuHidden) {
  MenuLayerSide* side = open(true);
  int left = 0;
  side->addPopupItem("icon_back.png", "BACK TO LOBBY", [&] { ++left; });
  tapEntry(side, 0);
  // The question is looked up only after a frame has passed.
  director_.step();
  EXPECT_FALSE(side->isVisible());
  PopupLayer* question = find<PopupLayer>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->getMessage()->getString(), "Are you sure you want to leave the game ?");
  director_.tap(centreOf(question->getDeclineButton()));
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(side->isVisible());
  director_.tap(Vec2(800, 300));
  EXPECT_NE(side->getParent(), nullptr) << "a hidden menu is inert";

  MenuLayerSide* again = open(true);
  again->addPopupItem("icon_back.png", "BACK TO LOBBY", [&] { ++left; });
  tapEntry(again, 0);
  director_.step();
  // find returns the first popup in the tree, so this relies on the declined question having left
  // the scene.
  director_.tap(centreOf(find<PopupLayer>()->getConfirmButton()));
  EXPECT_EQ(left, 1);
}

TEST_F(MenuLayerSideTest, ContactMailAndSocialLoginDimming) {
  logIn();
  setCoins(1234);
  MenuLayerSide* side = open(true);
  side->addItem(MENU_SIDE_FACEBOOK_LOGIN);
  side->addItem(MENU_SIDE_CONTACT_US);
  tapEntry(side, 1);
  ASSERT_EQ(device_.openedUrls.size(), 1u);
  // The text is percent-encoded, down to the full stop as %2E. Decoded, the subject reads User 42
  // needs help and the body starts with Chips=1234, from the id and coins stored above.
  EXPECT_EQ(device_.openedUrls[0],
            "mailto:support@quorvinlabs.invalid?subject=User%2042%20needs%20help"
            "&body=Chips%3D1234%0A%0A%20Write%20your%20message%20below%2E%0A%0A");

  engine::Node* login = side->getList()->getItem(0);
  // The id is stored before the event, as a login would leave it. The entry already in the list is
  // dimmed, not removed, so the indexes of the others hold.
  store_.setStringForKey("quorvin_fbid", "100000000000001");
  director_.director()->getEventDispatcher()->dispatchCustomEvent("qv_logged_in");
  for (engine::Node* child : login->getChildren()) EXPECT_EQ(child->getOpacity(), 100);
}

TEST_F(MenuLayerSideTest, PanelLayoutAtEitherEdge) {
  for (bool left : {true, false}) {
    SCOPED_TRACE(left);
    MenuLayerSide* side = open(left);
    const float width = director_.director()->getWinSize().width;
    const engine::Rect list = side->getList()->getBoundingBox();
    EXPECT_FLOAT_EQ(list.getMinX(), left ? 0 : width - 368);
    EXPECT_FLOAT_EQ(list.size.height, 654);
    // The strips end exactly 368 units from the edge.
    float from = width, to = 0;
    for (engine::Node* child : side->getChildren()) {
      // The strips are told from the other children by their z-order of 2.
      if (child->getLocalZOrder() != 2) continue;
      from = std::min(from, child->getBoundingBox().getMinX());
      to = std::max(to, child->getBoundingBox().getMaxX());
    }
    EXPECT_NEAR(to - from, 368, 0.01);
    EXPECT_NEAR(left ? from : to, left ? 0 : width, 0.01);
    side->removeFromParent();
  }
}

TEST_F(MenuLayerSideTest, TheLobbyMenusCarryTheirEntries) {
  store_.setIntegerForKey("last_daily_bonus", Utils::getEpochDay());  // no wheel over the buttons
  MainMenuLayer* lobby = MainMenuLayer::create({});
  director_.director()->getRunningScene()->addChild(lobby);
  // Nobody is logged in here, which is why the menu opened further down has a login entry.
  director_.tap(centreOf(lobby->getSettingsButton()));
  MenuLayerSide* settings = find<MenuLayerSide>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->getLocalZOrder(), 100);
  EXPECT_EQ(settings->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_VOLUME, MENU_SIDE_MUSIC,
                                                                     MENU_SIDE_RATE_US, MENU_SIDE_CONTACT_US}));
  // find would return this menu again, so it has to leave before the other button is tapped.
  settings->removeFromParent();
  director_.tap(centreOf(lobby->getMenuButton()));
  MenuLayerSide* menu = find<MenuLayerSide>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_FACEBOOK_LOGIN, MENU_SIDE_RATE_US,
                                                                 MENU_SIDE_CUSTOM, MENU_SIDE_CUSTOM}));
  // The two custom entries show only the same kind in the list, so they are told apart by what a
  // tap does: the third writes a mail about lost chips, the fourth opens the other games.
  tapEntry(menu, 2);
  ASSERT_EQ(device_.openedUrls.size(), 1u);
  EXPECT_NE(device_.openedUrls[0].find("has%20lost%20chips"), std::string::npos);
  engine::RefPtr<MenuLayerSide> keep(menu);
  tapEntry(menu, 3);
  EXPECT_EQ(menu->getParent(), nullptr) << "MORE GAMES drills and closes the menu";
}

}  // namespace
}  // namespace lobby_test
