/*
 * Checks a panel whose tabs stand in a strip above a body: where the tabs lie, when the callbacks
 * run and which touches switch tabs. Each tab has a normal and a selected sprite at the same
 * place, and selection shows one and hides the other. Tests add tabs by title, then call selectTab
 * or tap at a world point taken from a tab's box. The panel must have a parent on the running
 * scene before it is tapped, while selection by call also works on a panel that was never added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "ui/QVTabPanel.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace ui_test {
namespace {

const Size kPanel(800, 500);
constexpr float kTabWidth = 200, kStrip = 70;

class QVTabPanelTest : public UiFixture {
 protected:
  QVTabPanel* makePanel(const std::vector<std::string>& titles) {
    QVTabPanel* panel = QVTabPanel::create(kPanel, kTabWidth, kStrip);
    EXPECT_NE(panel, nullptr);
    scene_->addChild(panel);
    for (const std::string& title : titles) panel->addTab(title);
    return panel;
  }
  // A bounding box is in the parent's space, so the parent does the conversion and the node must
  // have one. Visibility plays no part, so the middle of a selected sprite that is still hidden
  // can be used as a tap point.
  static Vec2 middleOf(const engine::Node* node) {
    const Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
};

TEST_F(QVTabPanelTest, TabsLineUpFromTheRightOverlappingTheirNeighbours) {
  QVTabPanel* panel = makePanel({"TODAY", "WEEK", "ALL TIME"});
  ASSERT_EQ(panel->numTabs(), 3);
  // The body takes what the strip leaves: 800 by 500 - 70 = 430.
  EXPECT_EQ(panel->getBody()->getBoundingBox(), Rect(0, 0, kPanel.width, kPanel.height - kStrip));
  const Rect last = panel->getNormalTab(2)->getBoundingBox();
  EXPECT_FLOAT_EQ(last.getMaxX(), kPanel.width - 40);
  EXPECT_FLOAT_EQ(last.getMaxY(), kPanel.height - 1);
  // The tab is 126 high with its top at 499, so its bottom is at 373, which is 57 units below the
  // body's top edge. The z-order check below shows that this part goes behind the body.
  EXPECT_FLOAT_EQ(last.size.height, kStrip + 56);
  for (int i = 0; i < 2; ++i) {
    const Rect box = panel->getNormalTab(i)->getBoundingBox();
    const Rect next = panel->getNormalTab(i + 1)->getBoundingBox();
    // Neighbours share 15 units, which is why a tap in that band needs a rule for which tab wins.
    EXPECT_FLOAT_EQ(box.getMaxX(), next.getMinX() + 15) << i;
    EXPECT_FLOAT_EQ(box.getMaxY(), next.getMaxY()) << i;
  }
  for (int i = 0; i < 3; ++i) {
    const Rect normal = panel->getNormalTab(i)->getBoundingBox();
    const Rect selected = panel->getSelectedTab(i)->getBoundingBox();
    EXPECT_FLOAT_EQ(selected.getMidX(), normal.getMidX()) << i;
    EXPECT_FLOAT_EQ(selected.getMaxY(), normal.getMaxY()) << i;
    // At 84 high from the same top, a selected tab ends at 415, 15 units into the body, and is
    // drawn in front of it.
    EXPECT_FLOAT_EQ(selected.size.height, kStrip + 14) << i;
    EXPECT_FLOAT_EQ(panel->getLabel(i)->getBoundingBox().getMidY(), selected.getMidY()) << i;
  }
  EXPECT_LT(panel->getNormalTab(0)->getLocalZOrder(), panel->getBody()->getLocalZOrder());
  EXPECT_GT(panel->getSelectedTab(0)->getLocalZOrder(), panel->getBody()->getLocalZOrder());
}

TEST_F(QVTabPanelTest, FirstTabIsSelectedBeforeCallbacksAndSelectingRunsThem) {
  // Built without makePanel because the callbacks have to be set between the first tab and the
  // later ones.
  QVTabPanel* panel = QVTabPanel::create(kPanel, kTabWidth, kStrip);
  EXPECT_EQ(panel->selectedTab(), -1);
  panel->addTab("ONE");
  EXPECT_EQ(panel->selectedTab(), 0);
  std::vector<std::string> calls;
  panel->tabSelectedCallback = [&calls](int i) { calls.push_back("selected " + std::to_string(i)); };
  panel->tabDeselectedCallback = [&calls](int i) { calls.push_back("deselected " + std::to_string(i)); };
  panel->addTab("TWO");
  panel->addTab("THREE");
  // Adding tabs after the first neither moves the selection nor runs a callback.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(panel->selectedTab(), 0);

  panel->selectTab(2);
  // The deselected callback runs for every tab but the chosen one, even tab 1, which was not
  // selected before. These calls come in index order and the selected one is last.
  EXPECT_EQ(calls, (std::vector<std::string>{"deselected 0", "deselected 1", "selected 2"}));
  EXPECT_EQ(panel->selectedTab(), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panel->getNormalTab(i)->isVisible(), i != 2) << i;
    EXPECT_EQ(panel->getSelectedTab(i)->isVisible(), i == 2) << i;
  }

  calls.clear();
  // Indices on either side of the valid range 0 to 2 are ignored without a callback.
  panel->selectTab(3);
  panel->selectTab(-1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(panel->selectedTab(), 2);
}

TEST_F(QVTabPanelTest, TapSelectsATabAndLeavesTheTouchToWidgetsBeneath) {
  engine::Node* beneath = engine::Node::create();
  scene_->addChild(beneath);
  int touches = 0;
  engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
  // Returning false claims nothing, so the listener only counts the touches that get as far as it.
  listener->onTouchBegan = [&touches](engine::Touch*, engine::Event*) {
    ++touches;
    return false;
  };
  scene_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, beneath);
  QVTabPanel* panel = makePanel({"A", "B", "C"});
  // Moves the panel off the origin, so a tap lands on a tab only if panel and world coordinates
  // are converted properly.
  panel->setPosition(50, 40);
  std::vector<int> selected;
  panel->tabSelectedCallback = [&selected](int i) { selected.push_back(i); };

  director_.tap(middleOf(panel->getSelectedTab(1)));
  EXPECT_EQ(panel->selectedTab(), 1);
  director_.tap(middleOf(panel->getSelectedTab(1)));  // again: the callbacks run again
  EXPECT_EQ(selected, (std::vector<int>{1, 1}));
  // Both taps switched a tab and still reached the node beneath, so the panel does not swallow
  // them.
  EXPECT_EQ(touches, 2);

  // In the 15 units where tabs 0 and 1 overlap, the later one wins.
  const Rect first = panel->getSelectedTab(0)->getBoundingBox();
  director_.tap(panel->convertToWorldSpace(Vec2(first.getMaxX() - 5, first.getMidY())));
  EXPECT_EQ(panel->selectedTab(), 1);
  // Five units from the left edge, tab 0 has no neighbour over it, so it can be selected.
  director_.tap(panel->convertToWorldSpace(Vec2(first.getMinX() + 5, first.getMidY())));
  EXPECT_EQ(panel->selectedTab(), 0);
}

TEST_F(QVTabPanelTest, AHiddenPanelSwitchesNoTab) {
  // The tabs of a closed chat layer over the table: a tap on the table switches nothing.
  engine::Node* chat = engine::Node::create();
  scene_->addChild(chat);
  QVTabPanel* panel = QVTabPanel::create(kPanel, kTabWidth, kStrip);
  chat->addChild(panel);
  for (const char* title : {"A", "B"}) panel->addTab(title);
  // Only the parent is hidden and the panel's own visible flag is untouched, so the panel has to
  // take its ancestors into account.
  chat->setVisible(false);
  director_.tap(middleOf(panel->getSelectedTab(1)));
  EXPECT_EQ(panel->selectedTab(), 0);
  chat->setVisible(true);
  // The same tap at the same point now works, so visibility alone made the difference.
  director_.tap(middleOf(panel->getSelectedTab(1)));
  EXPECT_EQ(panel->selectedTab(), 1);
}

}  // namespace
}  // namespace ui_test
