/*
 * Checks the Rummy bottom bar on an otherwise empty 1024 x 768 scene: its layout, what a tap calls
 * and plays, how a message takes the place of the buttons, and which touches it keeps from nodes
 * below. The bar is built anew for each test and starts out declaring, so a test that needs
 * DISCARD or FINISH calls hideDeclare first. Boxes are compared in world space, and taps go to a
 * button's centre through the director, so they pass through the real touch handling.
 */
#include "rummy/RummyBottomBar.h"

#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "tests/Classes/rummy/RummyFixture.h"

namespace {

class RummyBottomBarTest : public rummy_test::RummyFixture {
 protected:
  // Fatal assertions return from the function and cannot be used in a constructor, so a failed
  // create is only recorded here and addChild is skipped. Each test then asserts bar_ itself
  // before using it.
  RummyBottomBarTest() {
    bar_ = RummyBottomBar::create();
    EXPECT_NE(bar_, nullptr);
    if (bar_) scene_->addChild(bar_);
  }
  RummyBottomBar* bar_ = nullptr;
};

TEST_F(RummyBottomBarTest, LaysOutThePanelsAndButtons) {
  ASSERT_NE(bar_, nullptr);
  // The left panel runs from x 130 to 470. The buttons are checked relative to their panel, so
  // GROUP starts at 130 + 6 = 136.
  engine::Rect left = worldBox(bar_->getLeftPanel()), right = worldBox(bar_->getRightPanel());
  EXPECT_FLOAT_EQ(left.getMinX(), 130);
  EXPECT_FLOAT_EQ(left.getMidY(), 65);
  EXPECT_FLOAT_EQ(left.size.width, 340);
  EXPECT_FLOAT_EQ(right.getMaxX(), 1024);
  EXPECT_FLOAT_EQ(right.getMinY(), left.getMinY());
  EXPECT_FLOAT_EQ(worldBox(bar_->getDeclarePanel()).getMaxX(), 1024);
  engine::Rect drop = worldBox(bar_->getDrop());
  EXPECT_FLOAT_EQ(drop.getMaxX(), 1004);
  EXPECT_FLOAT_EQ(drop.getMaxY(), 768 - 123);
  engine::Rect group = worldBox(bar_->getGroup()), sort = worldBox(bar_->getSort());
  EXPECT_FLOAT_EQ(group.getMinX(), left.getMinX() + 6);
  EXPECT_FLOAT_EQ(group.getMaxY(), left.getMaxY() - 13);
  // Neighbouring button boxes overlap on purpose: SORT starts 11 units before GROUP ends, and
  // FINISH 20 units before DISCARD ends.
  EXPECT_FLOAT_EQ(sort.getMinX(), group.getMaxX() - 11);
  EXPECT_FLOAT_EQ(sort.getMaxY(), group.getMaxY() - 13);
  engine::Rect discard = worldBox(bar_->getDiscard()), finish = worldBox(bar_->getFinish());
  EXPECT_FLOAT_EQ(discard.getMinX(), right.getMinX() + 5);
  EXPECT_FLOAT_EQ(finish.getMinX(), discard.getMaxX() - 20);
  EXPECT_FLOAT_EQ(finish.getMaxY(), discard.getMaxY());
  // Built declaring: DECLARE in place of DISCARD and FINISH.
  EXPECT_TRUE(bar_->getDeclare()->isVisible());
  EXPECT_FALSE(bar_->getDiscard()->isVisible());
  EXPECT_FALSE(bar_->getRightPanel()->isVisible());
}

TEST_F(RummyBottomBarTest, ButtonsPlayTheirSoundAndCallBack) {
  ASSERT_NE(bar_, nullptr);
  std::vector<std::string> pressed;
  // The callbacks hold a reference to the local vector, so no button may be pressed once this test
  // body has returned.
  bar_->dropCallback = [&] { pressed.push_back("drop"); };
  bar_->groupCallback = [&] { pressed.push_back("group"); };
  bar_->sortCallback = [&] { pressed.push_back("sort"); };
  bar_->discardCallback = [&] { pressed.push_back("discard"); };
  bar_->finishCallback = [&] { pressed.push_back("finish"); };
  bar_->declareCallback = [&] { pressed.push_back("declare"); };
  bar_->setEnabled(true);
  // DECLARE must be tapped before hideDeclare, while it is the button on show. DISCARD and FINISH
  // can be pressed only afterwards, which fixes the expected order below.
  director_.tap(centre(bar_->getDeclare()));
  bar_->hideDeclare();
  for (engine::MenuItemSprite* item :
       {bar_->getDrop(), bar_->getGroup(), bar_->getSort(), bar_->getDiscard(), bar_->getFinish()})
    director_.tap(centre(item));
  EXPECT_EQ(pressed, (std::vector<std::string>{"declare", "drop", "group", "sort", "discard", "finish"}));
  EXPECT_EQ(playedCount("table/sound/card_discard.mp3"), 1);
  EXPECT_EQ(playedCount("sound/click_soft.mp3"), 5);
  // Disabled buttons call nothing; DROP is hidden with them.
  bar_->setEnabled(false);
  EXPECT_FALSE(bar_->getDrop()->isVisible());
  director_.tap(centre(bar_->getGroup()));
  EXPECT_EQ(pressed.size(), 6u);
  bar_->setEnabled(true);
  EXPECT_TRUE(bar_->getDrop()->isVisible());
}

TEST_F(RummyBottomBarTest, AMessageStandsInForTheButtonsUntilHiddenOrItsTimeRunsOut) {
  ASSERT_NE(bar_, nullptr);
  // A time of -1 sets no end: the message is still there after 10 seconds and goes only through
  // hideMessage.
  bar_->showMessage("DROPPED", -1);
  EXPECT_TRUE(bar_->getMessageLabel()->isVisible());
  EXPECT_FALSE(bar_->getMenu()->isVisible());
  EXPECT_FALSE(bar_->getLeftPanel()->isVisible());
  director_.advance(10);
  EXPECT_TRUE(bar_->getMessageLabel()->isVisible());
  EXPECT_FLOAT_EQ(worldBox(bar_->getMessageLabel()).getMidX(), 512 + 50);
  EXPECT_FLOAT_EQ(worldBox(bar_->getMessageLabel()).getMinY(), 60);
  // Declaring: the right panel stays hidden with DISCARD.
  bar_->hideMessage();
  EXPECT_FALSE(bar_->getRightPanel()->isVisible());
  EXPECT_TRUE(bar_->getDeclarePanel()->isVisible());
  bar_->hideDeclare();
  bar_->showMessage("WRONG DECLARATION", -1);
  bar_->hideMessage();
  EXPECT_TRUE(bar_->getRightPanel()->isVisible());
  EXPECT_FALSE(bar_->getDeclarePanel()->isVisible());

  // A second message with its own time cancels the first one's hide.
  bar_->showMessage("first", 1);
  // The first message would hide at 1 s. The second starts at 0.5 s and ends at 2.5 s, so it must
  // still show at 1.5 s and be gone at 2.6 s.
  director_.advance(0.5f);
  bar_->showMessage("second", 2);
  director_.advance(1);
  EXPECT_TRUE(bar_->getMessageLabel()->isVisible());
  EXPECT_EQ(bar_->getMessageLabel()->getString(), "second");
  director_.advance(1.1f);
  EXPECT_FALSE(bar_->getMessageLabel()->isVisible());
  EXPECT_TRUE(bar_->getMenu()->isVisible());
}

TEST_F(RummyBottomBarTest, TakesTouchesThatBeginOnTheBar) {
  ASSERT_NE(bar_, nullptr);
  int below = 0;
  engine::Node* table = engine::Node::create();
  // Order -1 puts the table under the bar, so the bar is offered a touch first and the counter
  // rises only for touches it lets through.
  scene_->addChild(table, -1);
  auto listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++below, true; };
  scene_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, table);
  director_.tap(engine::Vec2(60, 60));  // on the bar, on no button
  EXPECT_EQ(below, 0);
  director_.tap(engine::Vec2(60, 300));  // above it
  EXPECT_EQ(below, 1);
}

}  // namespace
