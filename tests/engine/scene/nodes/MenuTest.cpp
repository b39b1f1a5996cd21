/*
 * Drives menus with simulated touches and checks which items fire, which image they show and
 * whether a touch is left for others. The fixture puts a layer into a running scene and registers
 * a background listener that counts the touches no menu claimed. Buttons built by the fixture add
 * to a tally by name when activated, so a test compares that tally and the unclaimed count after
 * its touches. The remaining tests cover rotated hit areas, removal from within a callback,
 * toggles and fading.
 */
#include "engine/scene/Menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "engine/actions/FadeTo.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

using testing::NodeTest;

class MenuTest : public NodeTest {
 protected:
  MenuTest() {
    writeSolidPng("menu.png", 64, 64);
    // The image file has to exist before the sheet that cuts its frames from it is loaded.
    loadSheet("menu.plist", "menu.png",
              {{"btn_normal.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}"},
               {"btn_clicked.png", "{{0,20},{20,10}}", false, "{0,0}", "{20,10}"},
               {"btn_disabled.png", "{{0,40},{20,10}}", false, "{0,0}", "{20,10}"},
               {"panel.png", "{{30,0},{30,30}}", false, "{0,0}", "{30,30}"}});
    scene_ = director_.runEmptyScene();
    holder_ = Layer::create();
    scene_->addChild(holder_);
    // Behind everything: hears the touches nobody swallowed.
    auto* background = EventListenerTouchOneByOne::create();
    background->onTouchBegan = [this](Touch*, Event*) {
      ++unclaimedBegins_;
      // Never claims the touch, so only the begin is counted.
      return false;
    };
    director_.director()->getEventDispatcher()->addEventListenerWithFixedPriority(background, 1);
  }

  // The callback captures the name by value, because it runs long after the argument is gone.
  MenuItemImage* button(const std::string& name, const Vec2& position) {
    MenuItemImage* item = MenuItemImage::createWithSpriteFrameNames(
        "btn_normal.png", "btn_clicked.png", "btn_disabled.png", [this, name](Ref*) { ++activations_[name]; });
    item->setPosition(position);
    return item;
  }

  Scene* scene_ = nullptr;
  Layer* holder_ = nullptr;
  int unclaimedBegins_ = 0;
  std::map<std::string, int> activations_;
};

// Items 20 × 10 centred at A (100, 100), B (200, 100) and disabled C (300, 100).
TEST_F(MenuTest, TouchRouting) {
  // One simulated touch event and where it happens, in world coordinates.
  struct Step {
    enum { Down, Move, Up, Cancel } kind;
    Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool hideHolder;
    std::map<std::string, int> activations;
    // Begins that reached the background listener. A touch that starts on an enabled item is
    // claimed by the menu even if it never activates anything, so that count stays 0.
    int unclaimed;
  };
  // A is 20 by 10 around (100, 100) and so spans 90..110 by 95..105. edgeOfA is exactly its upper
  // right corner, which still counts as a hit.
  const Vec2 a(100, 100), b(200, 100), c(300, 100), edgeOfA(110, 105), away(150, 100);
  const Case cases[] = {
      {"tap on an item", {{Step::Down, a}, {Step::Up, a}}, false, {{"A", 1}}, 0},
      {"tap on the item's edge", {{Step::Down, edgeOfA}, {Step::Up, edgeOfA}}, false, {{"A", 1}}, 0},
      {"tap on a disabled item", {{Step::Down, c}, {Step::Up, c}}, false, {}, 1},
      {"tap beside the items", {{Step::Down, away}, {Step::Up, away}}, false, {}, 1},
      {"move off and release", {{Step::Down, a}, {Step::Move, away}, {Step::Up, away}}, false, {}, 0},
      {"move off and back",
       {{Step::Down, a}, {Step::Move, away}, {Step::Move, a}, {Step::Up, a}},
       false,
       {{"A", 1}},
       0},
      {"release over another item", {{Step::Down, a}, {Step::Move, b}, {Step::Up, b}}, false, {}, 0},
      {"cancelled", {{Step::Down, a}, {Step::Cancel, a}}, false, {}, 0},
      {"an ancestor is invisible", {{Step::Down, a}, {Step::Up, a}}, true, {}, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    activations_.clear();
    unclaimedBegins_ = 0;
    // Drops the previous case's menu, so that two menus never compete for the same touch.
    holder_->removeAllChildren();
    MenuItemImage* disabled = button("C", c);
    disabled->setEnabled(false);
    holder_->addChild(Menu::create({button("A", a), button("B", b), disabled}));
    holder_->setVisible(!test.hideHolder);
    for (const Step& step : test.steps) {
      switch (step.kind) {
        case Step::Down:
          director_.touchDown(step.at);
          break;
        case Step::Move:
          director_.touchMove(step.at);
          break;
        case Step::Up:
          director_.touchUp(step.at);
          break;
        case Step::Cancel:
          director_.touchCancel(step.at);
          break;
      }
    }
    // Compares whole maps: an item that did not fire must have no entry at all, not an entry of
    // zero.
    EXPECT_EQ(activations_, test.activations);
    EXPECT_EQ(unclaimedBegins_, test.unclaimed);
  }
}

TEST_F(MenuTest, ImagesFollowTheItemState) {
  MenuItemImage* a = button("A", Vec2(100, 100));
  Menu* menu = Menu::create({a});
  holder_->addChild(menu);
  // Joins the names of the visible images, so two shown at once would give "normalselected" and
  // fail the comparison.
  const auto shown = [a] {
    std::string names;
    if (a->getNormalImage()->isVisible()) names += "normal";
    if (a->getSelectedImage()->isVisible()) names += "selected";
    if (a->getDisabledImage()->isVisible()) names += "disabled";
    return names;
  };
  EXPECT_EQ(shown(), "normal");
  director_.touchDown(Vec2(100, 100));
  EXPECT_EQ(shown(), "selected");
  EXPECT_EQ(menu->getSelectedItem(), a);
  director_.touchMove(Vec2(150, 100));
  EXPECT_EQ(shown(), "normal");
  // Returning to the item selects it again; the touch stays with the menu while it is away.
  director_.touchMove(Vec2(101, 100));
  EXPECT_EQ(shown(), "selected");
  director_.touchUp(Vec2(101, 100));
  EXPECT_EQ(shown(), "normal");
  a->setEnabled(false);
  EXPECT_EQ(shown(), "disabled");

  // One image for every state.
  Sprite* only = Sprite::createWithSpriteFrameName("btn_normal.png");
  // The same sprite serves as normal and selected image. It must be added only once, and switching
  // states must not hide it.
  MenuItemSprite* single = MenuItemSprite::create(only, only);
  single->selected();
  EXPECT_TRUE(only->isVisible());
  EXPECT_EQ(single->getChildrenCount(), 1u);
}

TEST_F(MenuTest, RotatedItemsAreHitWhereTheyAreDrawn) {
  MenuItemImage* tilted = button("A", Vec2(500, 100));
  tilted->setRotation(45);  // the 20 × 10 button now runs from upper left to lower right
  holder_->addChild(Menu::create({tilted}));
  // The offset from the centre is (9, 9). Turned into the button's axes it is 0 along the length
  // and about 12.7 across, beyond the half height of 5, although the bounding box reaches about
  // 10.6 each way.
  director_.tap(Vec2(509, 109));  // inside its bounding box, outside the button
  EXPECT_TRUE(activations_.empty());
  // The offset (7, -7) lies about 9.9 along the button and 0 across, just inside the half width of
  // 10.
  director_.tap(Vec2(507, 93));  // near its right end
  EXPECT_EQ(activations_["A"], 1);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenusAncestors) {
  Layer* popup = Layer::create();
  holder_->addChild(popup);
  Ref* sender = nullptr;
  MenuItemImage* close =
      MenuItemImage::createWithSpriteFrameNames("btn_normal.png", "btn_clicked.png", "", [&](Ref* from) {
        sender = from;
        // Takes the item, its menu and both layers out of the scene while the menu is still
        // handling the touch. After the step above nothing but the tree holds them, so the menu
        // must keep what it needs until the callback returns.
        holder_->removeFromParent();
      });
  close->setPosition(100, 100);
  popup->addChild(Menu::create({close}));
  director_.step();  // the pool lets go of everything but the tree's references
  director_.tap(Vec2(100, 100));
  EXPECT_EQ(sender, close);
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
  director_.step();
  director_.tap(Vec2(100, 100));
  // The first tap was claimed by the menu; only this second one gets through, which shows that the
  // removed menu no longer listens.
  EXPECT_EQ(unclaimedBegins_, 1);
}

TEST_F(MenuTest, ToggleCyclesItsItemsBeforeTheCallback) {
  std::vector<size_t> seen;
  // Declared on its own so that the callback can capture it by reference; it is read only on a
  // tap, after the assignment below.
  MenuItemToggle* toggle = nullptr;
  toggle = MenuItemToggle::createWithCallback(
      [&](Ref*) { seen.push_back(toggle->getSelectedIndex()); },
      {MenuItemImage::createWithSpriteFrameNames("btn_normal.png", "btn_clicked.png"),
       MenuItemImage::createWithSpriteFrameNames("btn_disabled.png", "btn_clicked.png")});
  ASSERT_NE(toggle, nullptr);
  toggle->setPosition(100, 100);
  holder_->addChild(Menu::create({toggle}));
  EXPECT_EQ(toggle->getContentSize(), Size(20, 10));
  director_.tap(Vec2(100, 100));
  director_.tap(Vec2(100, 100));
  director_.tap(Vec2(100, 100));
  // The selection starts at 0 and moves on before the callback runs, so the first tap already
  // reports 1; with two items the next one wraps to 0.
  EXPECT_EQ(seen, (std::vector<size_t>{1, 0, 1}));
  toggle->setSelectedIndex(0);
  EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems().at(0));
  // There are only two items, so the index is ignored and the selection stays at 0.
  toggle->setSelectedIndex(7);
  EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

TEST_F(MenuTest, NineSliceImagesWithALabelFadeTogether) {
  // A font with the single glyph "A", the only letter the caption uses.
  write("fonts/one.fnt",
        "info face=\"One\" size=10\ncommon lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1\n"
        "page id=0 file=\"one.png\"\nchars count=1\n"
        "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n");
  writeSolidPng("fonts/one.png", 16, 16);
  Scale9Sprite* normal = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 10, 10, 10));
  Scale9Sprite* pressed = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 10, 10, 10));
  normal->setPreferredSize(Size(120, 40));
  pressed->setPreferredSize(Size(120, 40));
  MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
  Label* caption = Label::createWithBMFont("fonts/one.fnt", "A");
  item->addChild(caption);
  // The item takes its size from the normal image's preferred size, not from the 30 by 30 frame.
  EXPECT_EQ(item->getContentSize(), Size(120, 40));
  holder_->addChild(Menu::create({item}));
  item->runAction(FadeTo::create(1, 0));
  director_.advance(0.5f);
  // Halfway through a fade from 255 to 0 the value is about 127.5; the tolerance of 2 absorbs
  // rounding. The action runs on the item alone, so caption and image follow only because the item
  // passes its opacity on.
  EXPECT_NEAR(caption->getDisplayedOpacity(), 128, 2);
  EXPECT_NEAR(normal->getDisplayedOpacity(), 128, 2);
}

}  // namespace
}  // namespace engine
