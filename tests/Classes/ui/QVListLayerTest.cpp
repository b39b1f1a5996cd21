/*
 * Drives a scrolling list with a headless director and checks its row geometry, its highlight bar
 * and how taps and drags become selection or scrolling. Most tests get a filled list from
 * makeList, then either read boxes inside the list's container or send touches at world points
 * worked out by visibleSlot. Container y grows upward, so row 0 has the largest y and the last row
 * sits at the bottom. The list must be on the scene before a touch is sent, and its rows follow a
 * reset that fixes the slot count and height.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "ui/QVListLayer.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace ui_test {
namespace {

constexpr float kRow = 50;
const Vec2 kListOrigin(100, 100);
const Size kView(300, 200);

class QVListLayerTest : public UiFixture {
 protected:
  // A list on screen with `rows` rows in as many slots; row i is named "row<i>".
  QVListLayer* makeList(int rows, bool lines = true) {
    QVListLayer* list = QVListLayer::create(kView);
    EXPECT_NE(list, nullptr);
    list->setPosition(kListOrigin);
    list->setDrawLine(lines);
    scene_->addChild(list);
    // The slot count and height come first, then one row per slot; with 3 rows of 50 the container
    // becomes 150 high.
    list->reset(rows, kRow);
    for (int i = 0; i < rows; ++i) {
      // A row is smaller than its 300 by 50 slot, so centring leaves 10 units at each side and 5
      // above and below. The tap test relies on the half sizes, 140 and 20.
      engine::LayerColor* row = engine::LayerColor::create(engine::Color4B::WHITE, 280, 40);
      row->setName("row" + std::to_string(i));
      list->addItem(row);
    }
    return list;
  }
  // The world point in the middle of the slot shown at `slotFromTop` of the view (list at the top).
  static Vec2 visibleSlot(int slotFromTop) {
    // Slot 1, for example, has its middle at 200 - 50 * 1.5 = 125 above the view's bottom, which
    // is world point (250, 225). The sum ignores scrolling, so once the list has moved, the point
    // is still a place in the view but another row may be there.
    return kListOrigin + Vec2(kView.width / 2, kView.height - kRow * (slotFromTop + 0.5f));
  }
  static std::vector<engine::Sprite*> separators(QVListLayer* list) {
    // Separators are told from other container children by their sprite frame, compared by pointer
    // with the cached one. They come back in child order, and the separator test expects the upper
    // line first.
    engine::SpriteFrame* line = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("line.png");
    std::vector<engine::Sprite*> found;
    for (engine::Node* child : list->getContainer()->getChildren()) {
      auto* sprite = dynamic_cast<engine::Sprite*>(child);
      if (sprite && sprite->getSpriteFrame() == line) found.push_back(sprite);
    }
    return found;
  }
  // The box is in the space of the bar's parent, so the result compares directly with multiples of
  // kRow: with 3 rows, 100 for row 0 and 0 for row 2.
  static float highlightBottom(QVListLayer* list) { return list->getHighlight()->getBoundingBox().getMinY(); }
};

TEST_F(QVListLayerTest, EmptyListShowsItsMessageInTheMiddleOrNothing) {
  QVListLayer* list = QVListLayer::create(kView);
  list->setPosition(kListOrigin);
  scene_->addChild(list);
  list->setEmptyMessage("No players yet");
  list->reset(0, kRow);
  auto* label = dynamic_cast<engine::Label*>(list->getContainer()->getChildByTag(QVListLayer::kEmptyMessageTag));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "No players yet");
  // Converts the label's anchor point to world space, so the expected centre has to include the
  // list's own position: (250, 200).
  const Vec2 centre = label->convertToWorldSpaceAR(Vec2::ZERO);
  EXPECT_FLOAT_EQ(centre.x, kListOrigin.x + kView.width / 2);
  EXPECT_FLOAT_EQ(centre.y, kListOrigin.y + kView.height / 2);

  list->setEmptyMessage("");
  // This reset must also take away the label made by the first one, or the lookup by tag would
  // still find it.
  list->reset(0, kRow);
  EXPECT_EQ(list->getContainer()->getChildByTag(QVListLayer::kEmptyMessageTag), nullptr);
}

TEST_F(QVListLayerTest, RowsFillTheSlotsFromTheTopWithSeparatorsBetween) {
  QVListLayer* list = makeList(3);
  EXPECT_EQ(list->getContainerSize(), Size(kView.width, 3 * kRow));
  for (int i = 0; i < 3; ++i) {
    const Rect box = list->getItem(i)->getBoundingBox();
    // Counts slots from the bottom: of 3 rows, row 0 is centred at 2 * 50 + 25 = 125 and row 2 at
    // 25.
    EXPECT_FLOAT_EQ(box.getMidY(), (3 - i - 1) * kRow + kRow / 2) << i;
    EXPECT_FLOAT_EQ(box.getMidX(), kView.width / 2) << i;
  }
  const std::vector<engine::Sprite*> lines = separators(list);
  // Fatal on failure because the lines are indexed next. Three rows have two boundaries between
  // them, at y 100 and 50.
  ASSERT_EQ(lines.size(), 2u);  // none under the last row
  EXPECT_FLOAT_EQ(lines[0]->getPositionY(), 2 * kRow);
  EXPECT_FLOAT_EQ(lines[1]->getPositionY(), kRow);
  EXPECT_FLOAT_EQ(lines[0]->getBoundingBox().size.width, kView.width - 20);
  EXPECT_EQ(lines[0]->getOpacity(), 100);

  EXPECT_TRUE(separators(makeList(3, false)).empty());
}

TEST_F(QVListLayerTest, SelectionMovesTheBarAndIgnoresSlotsBeyondTheList) {
  QVListLayer* list = makeList(3);
  engine::Sprite* bar = list->getHighlight();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // Nothing has been selected by the test yet, so a newly filled list starts with row 0 selected.
  EXPECT_EQ(list->getSelectedItemIndex(), 0);
  EXPECT_FLOAT_EQ(highlightBottom(list), 2 * kRow);
  EXPECT_FLOAT_EQ(bar->getBoundingBox().getMinX(), 10);
  EXPECT_FLOAT_EQ(bar->getBoundingBox().size.height, kRow);
  EXPECT_EQ(bar->getOpacity(), 50);

  list->selectItem(2);
  EXPECT_FLOAT_EQ(highlightBottom(list), 0);
  // Index 3 is one past the last row, so the call must change neither the selection nor the bar.
  list->selectItem(3);
  EXPECT_EQ(list->getSelectedItemIndex(), 2);
  EXPECT_FLOAT_EQ(highlightBottom(list), 0);
  // Unlike an index past the end, -1 is accepted. The slot sum gives (3 + 1 - 1) * 50 = 150, the
  // top edge of the container.
  list->selectItem(-1);  // out of view: above the first slot
  EXPECT_EQ(list->getSelectedItemIndex(), -1);
  EXPECT_GE(highlightBottom(list), 3 * kRow);
}

TEST_F(QVListLayerTest, MarkerSpriteTakesItsOffsetAndZOrderAtTheNextReset) {
  QVListLayer* list = makeList(2);
  list->setItemSelectSprite("line.png", 5, Vec2(4, 6));
  // The old bar is still in place here: the new sprite, z-order and offset wait for the reset
  // below.
  EXPECT_EQ(list->getHighlight()->getLocalZOrder(), 0);
  list->reset(2, kRow);
  engine::Sprite* marker = list->getHighlight();
  EXPECT_EQ(marker->getLocalZOrder(), 5);
  // Row 1 of 2 fills the bottom slot, whose corner is (0, 0), so the marker's corner equals the
  // offset itself.
  list->selectItem(1);
  EXPECT_FLOAT_EQ(marker->getBoundingBox().getMinX(), 4);
  EXPECT_FLOAT_EQ(marker->getBoundingBox().getMinY(), 6);
}

TEST_F(QVListLayerTest, TapSelectsTheRowUnlessTheCallbackRefuses) {
  QVListLayer* list = makeList(3);
  director_.tap(visibleSlot(1));
  EXPECT_EQ(list->getSelectedItemIndex(), 1);

  std::vector<int> tapped;
  bool accept = false;
  engine::Node* tappedRow = nullptr;
  Vec2 pointInRow;
  // The lambda reads `accept` by reference, so the test can turn refusal into acceptance without
  // setting a new callback.
  list->itemClickedCallback = [&](int index, engine::Node* row, const Vec2& point) {
    tapped.push_back(index);
    tappedRow = row;
    pointInRow = point;
    return accept;
  };
  director_.tap(visibleSlot(2) + Vec2(10, 0));
  EXPECT_EQ(tapped, std::vector<int>{2});
  EXPECT_EQ(tappedRow, list->getItem(2));
  EXPECT_FLOAT_EQ(pointInRow.x, 140 + 10);  // the row is 280 wide, tapped 10 right of its middle
  EXPECT_FLOAT_EQ(pointInRow.y, 20);
  EXPECT_EQ(list->getSelectedItemIndex(), 1);  // refused

  accept = true;
  director_.tap(visibleSlot(0));
  EXPECT_EQ(list->getSelectedItemIndex(), 0);

  // Outside the view, and in a slot with no row.
  director_.tap(kListOrigin + Vec2(kView.width + 5, 20));
  // Three rows fill 150 of the view's 200 units. The middle of slot 3 is 25 above the bottom,
  // inside the view but below the last row, so the callback must not run.
  director_.tap(visibleSlot(3));
  EXPECT_EQ(tapped.size(), 2u);
}

TEST_F(QVListLayerTest, ADragThatScrollsIsNotATapAndADisabledListStillScrolls) {
  // Eight rows make 400 units of content in a view of 200, which leaves room to scroll.
  QVListLayer* list = makeList(8);
  const float top = list->getContentOffset().y;
  // The finger moves up by two slots, 100 units, and the content follows it, so the offset grows.
  director_.drag(visibleSlot(3), visibleSlot(1));
  EXPECT_GT(list->getContentOffset().y, top);
  EXPECT_EQ(list->getSelectedItemIndex(), 0);

  // Gives movement left over from the drag time to end, so that `before` is read from a list at
  // rest.
  director_.advance(2);
  list->setEnabled(false);
  const float before = list->getContentOffset().y;
  director_.tap(visibleSlot(2));
  EXPECT_EQ(list->getSelectedItemIndex(), 0);
  director_.drag(visibleSlot(1), visibleSlot(3));
  EXPECT_LT(list->getContentOffset().y, before);
}

TEST_F(QVListLayerTest, HiddenListIgnoresTaps) {
  QVListLayer* list = makeList(3);
  list->setVisible(false);
  // On a visible list this tap would select row 2; staying at 0 shows that it was ignored.
  director_.tap(visibleSlot(2));
  EXPECT_EQ(list->getSelectedItemIndex(), 0);
}

}  // namespace
}  // namespace ui_test
