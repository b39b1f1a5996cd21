/*
 * Tests node placing and fitting, the day count, sheet loading and menu button sizes. Nodes are
 * placed on a 400 x 200 parent in a running scene, mostly checked by bounding box, so that anchor
 * and scale are taken into account. Positions are given as percentages of the parent, reference
 * node or window, and the point of the node's own box as a fraction from 0 to 1. The resource
 * tests build on the same fixture but read generated sheets and fonts.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "CoreFixture.h"
#include "core/Position.h"
#include "core/Utils.h"
#include "core/resource_manager.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"

namespace core_test {
namespace {

engine::Node* makeNode(float w, float h, float anchorX = 0, float anchorY = 0) {
  engine::Node* node = engine::Node::create();
  node->setContentSize(engine::Size(w, h));
  node->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  return node;
}

class LayoutTest : public CoreFixture {
 protected:
  LayoutTest() {
    parent_ = makeNode(400, 200);
    director_.runEmptyScene()->addChild(parent_);
  }
  engine::Node* parent_;
};

TEST_F(LayoutTest, ParentPlacesTheChosenPointOfTheBoxWhateverTheNodesAnchor) {
  for (float anchor : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(anchor);
    engine::Node* node = makeNode(40, 20, anchor, anchor);
    node->setScale(2);  // the box is 80 x 40
    parent_->addChild(node);
    // 50 percent of 400 x 200 is (200, 100), and the fractions 0.5 put the middle of the box
    // there. The anchor must not matter, hence the loop over three of them.
    Position::parent(node, 50, 50, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMidX(), 200);
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMidY(), 100);
    Position::parent(node, 100, 0, 1, 0);  // lower-right corner on the parent's
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMaxX(), 400);
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMinY(), 0);
    // 25 percent of 400 puts the left edge at 100; 100 percent of 200 puts the top edge at 200.
    Position::parentX(node, 25, 0);
    Position::parentY(node, 100, 1);
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMinX(), 100);
    EXPECT_FLOAT_EQ(node->getBoundingBox().getMaxY(), 200);
  }
}

TEST_F(LayoutTest, RelativeWindowAndDirectPlacing) {
  engine::Node* ref = makeNode(100, 50, 0.5f, 0.5f);
  ref->setPosition(200, 100);  // box (150, 75) to (250, 125)
  engine::Node* node = makeNode(10, 10, 0.5f, 0.5f);
  parent_->addChild(ref);
  parent_->addChild(node);
  // Percentages count from the reference's box: 150 + 100 percent of 100 is 250, and 75 + 50
  // percent of 50 is 100.
  Position::relative(node, ref, 100, 50, 0, 0.5f);  // just right of ref, centred on its height
  EXPECT_FLOAT_EQ(node->getBoundingBox().getMinX(), 250);
  EXPECT_FLOAT_EQ(node->getBoundingBox().getMidY(), 100);
  // Now the right edge meets the reference's left side at 150, and the bottom edge its top at 125.
  Position::relativeX(node, ref, 0, 1);
  Position::relativeY(node, ref, 100, 0);
  EXPECT_FLOAT_EQ(node->getBoundingBox().getMaxX(), 150);
  EXPECT_FLOAT_EQ(node->getBoundingBox().getMinY(), 125);

  // Here the numbers are units, not percentages. The lower-left corner goes to (30, 40), and as
  // the anchor is the middle of a 10 x 10 box, the position reads (35, 45).
  Position::position(node, 30, 40, 0, 0);
  EXPECT_EQ(node->getPosition(), engine::Vec2(35, 45));
  // The top edge goes to 0, so the middle is at -5, while x stays at 35.
  Position::positionY(node, 0, 1);
  EXPECT_EQ(node->getPosition(), engine::Vec2(35, -5));
  Position::shift(node, 5, -5);
  EXPECT_EQ(node->getPosition(), engine::Vec2(40, -10));

  const engine::Size win = director_.director()->getWinSize();
  EXPECT_EQ(Position::getWindow(50, 100), engine::Vec2(win.width / 2, win.height));
  Position::window(node, 0, 0, 0, 0);
  EXPECT_EQ(node->getPosition(), engine::Vec2(5, 5));
}

TEST_F(LayoutTest, FitScalesUniformlyOrPerAxis) {
  struct Case {
    float w, h;
    bool uniform, upscale;
    float sx, sy;
  };
  // Each node is fitted into 100 x 100. For 50 x 20 the ratios are 2 and 5; a uniform fit takes
  // the smaller, so with upscaling the node becomes 100 x 40.
  const Case cases[] = {
      {200, 100, true, false, 0.5f, 0.5f},  // too big: the smaller ratio
      {50, 20, true, false, 1, 1},          // fits already: no upscale
      {50, 20, true, true, 2, 2},
      {200, 50, false, false, 0.5f, 2},  // per axis, upscale ignored
  };
  for (const Case& c : cases) {
    engine::Node* node = makeNode(c.w, c.h);
    EXPECT_EQ(Position::fit(node, engine::Size(100, 100), c.uniform, c.upscale), node);
    EXPECT_FLOAT_EQ(node->getScaleX(), c.sx);
    EXPECT_FLOAT_EQ(node->getScaleY(), c.sy);
  }
  engine::Node* empty = makeNode(0, 0);
  Position::fit(empty, engine::Size(100, 100), true, true);
  EXPECT_FLOAT_EQ(empty->getScale(), 1) << "nothing to scale, no infinity";
}

TEST_F(LayoutTest, EpochDayFollowsTheWallClock) {
  // One second before day 20000 begins is still day 19999: the division by 86400 cuts and does not
  // round.
  setWallClock(86400.0 * 20000 - 1);
  EXPECT_EQ(Utils::getEpochDay(), 19999);
  setWallClock(86400.0 * 20000);
  EXPECT_EQ(Utils::getEpochDay(), 20000);
}

// Reads the sheets and fonts the build generated.
class GeneratedResourcesTest : public LayoutTest {
 protected:
  GeneratedResourcesTest() {
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(QUORVIN_TEST_RESOURCES);
    // The packs' contents, as Remote/ holds them once unpacked.
    engine::FileUtils::getInstance()->addSearchPath(QUORVIN_TEST_PACKS);
  }
};

TEST_F(GeneratedResourcesTest, SheetSetsLoadAndLoadingTwiceIsHarmless) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  resource_manager::setupInitial();
  resource_manager::setupTeenpatti();
  for (const char* sheet :
       {"menu/items.plist", "avatars/avatars.plist", "onboarding/items.plist", "table/bet.plist", "table/items.plist",
        "teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"}) {
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;
  }

  // The reference keeps the first frame alive, so a newly loaded frame cannot land at the same
  // address and make the comparison below pass by chance.
  engine::RefPtr<engine::SpriteFrame> frame = cache->getSpriteFrameByName("btn_blue_normal.png");
  ASSERT_TRUE(frame);
  resource_manager::setupInitial();
  EXPECT_EQ(cache->getSpriteFrameByName("btn_blue_normal.png"), frame.get()) << "a loaded sheet stays as it is";

  // The clock is set before the call that reads it as a seed. The first draw afterwards must equal
  // the first draw after seeding with the same number by hand, so no other draw may come between.
  setWallClock(1234567);
  resource_manager::setupVideopoker();
  const long first = lrand48();
  srand48(1234567);
  EXPECT_EQ(lrand48(), first) << "the device deck is seeded from the wall clock";
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("videopoker/items.plist"));
}

TEST_F(GeneratedResourcesTest, MenuButtonIsSizedToItsTextOrWidth) {
  resource_manager::setupInitial();
  // A width of 0 means that the button follows its text.
  engine::MenuItemSprite* sized = Utils::createMenuButton("blue", "PLAY", 1, 0);
  ASSERT_TRUE(sized);
  ASSERT_EQ(sized->getChildrenCount(), 3u);  // two backgrounds and the label
  engine::Label* label = nullptr;
  for (engine::Node* child : sized->getChildren()) {
    if (auto* l = dynamic_cast<engine::Label*>(child)) label = l;
  }
  ASSERT_TRUE(label);
  // The text width is cut to whole units before the margin is added: a label 120.6 wide counts as
  // 120 and gives a button 200 wide.
  const float textWidth = static_cast<float>(static_cast<int>(label->getContentSize().width));
  EXPECT_FLOAT_EQ(sized->getContentSize().width, 80 + textWidth);
  EXPECT_FLOAT_EQ(sized->getContentSize().height, 71);
  EXPECT_FLOAT_EQ(label->getBoundingBox().getMidX(), sized->getContentSize().width / 2);
  EXPECT_FLOAT_EQ(label->getBoundingBox().getMidY(), 71.0f / 2 - 5) << "type 1 sits 5 units lower";

  // A given width takes the place of the text width, so the short label does not matter: 58 + 300
  // is 358.
  engine::MenuItemSprite* fixed = Utils::createMenuButton("green", "OK", 2, 300);
  ASSERT_TRUE(fixed);
  EXPECT_FLOAT_EQ(fixed->getContentSize().width, 58 + 300);
  EXPECT_FLOAT_EQ(fixed->getContentSize().height, 80);

  // A colour without sprites gives null, not a button without a background.
  EXPECT_EQ(Utils::createMenuButton("no_such_colour", "X", 1, 0), nullptr);
}

}  // namespace
}  // namespace core_test
