/*
 * Plays the daily bonus wheel in a headless scene, stepping game time through its rise, spin,
 * result rows and departure. The prize is random, so the test works out the coming rotation from a
 * copy of the shared random engine and derives the sector and the payment from it. Coins, streak
 * and day of the last bonus are then compared with the user and the settings store. Further tests
 * cover closing early, the layout of the rows at several window widths and the placing of the
 * sector labels.
 */
#include <gtest/gtest.h>

#include <random>

#include "LobbyFixture.h"
#include "core/User.h"
#include "core/Utils.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "lobby/BonusWheelLayer.h"

namespace lobby_test {
namespace {

using engine::Vec2;

// Opens wheels on the running scene and supplies the values the tests compare with.
class BonusWheelLayerTest : public LobbyFixture {
 protected:
  BonusWheelLayer* open(int previousDay) {
    BonusWheelLayer* wheel = BonusWheelLayer::create(previousDay);
    // The scene owns the layer from here on; a test that looks at it after it may have left must
    // hold its own reference.
    director_.director()->getRunningScene()->addChild(wheel, 100);
    return wheel;
  }
  static Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    // The bounding box is in the parent's coordinates, so the parent converts it; the node must
    // therefore have a parent.
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
  }
  // The rotation the next spin will draw, from a copy of the shared engine.
  static int nextRotation() {
    // Drawing from a copy leaves the shared engine where it was, so the wheel draws the same
    // number. That holds only if the range stays the same as the wheel's and nothing else draws in
    // between.
    std::mt19937 copy = engine::randomEngine();
    return 720 + std::uniform_int_distribution<int>(0, 360)(copy);
  }
  int64_t coins() const { return static_cast<int64_t>(User::getInstance()->getCoins()); }
};

TEST_F(BonusWheelLayerTest, SnapAndSector) {
  EXPECT_EQ(BonusWheelLayer::snapped(3614), 3600);
  // 3600 is ten full turns, so sector 3 is under the stopper when the wheel is unturned. The 720 +
  // 270 below is nine steps of 30 degrees past two full turns, and 3 + 9 wraps round the twelve
  // sectors to 0.
  EXPECT_EQ(BonusWheelLayer::sectorAt(3600), 3);
  EXPECT_EQ(BonusWheelLayer::kPrizes[3], 1100);
  EXPECT_EQ(BonusWheelLayer::snapped(735), 735 - 15) << "15 snaps back";
  EXPECT_EQ(BonusWheelLayer::snapped(736), 750) << "16 snaps on";
  EXPECT_EQ(BonusWheelLayer::sectorAt(720 + 270), 0) << "a quarter turn on brings sector 0 under the stopper";
}

// Rise, spin, fall and the two rows, timed; the prize of the sector that lands under the stopper
// plus the streak, paid once, and the overlay gone 6 s after the results.
TEST_F(BonusWheelLayerTest, ASpinPaysThePrizeAndTheStreakThenLeaves) {
  const int today = Utils::getEpochDay();
  struct Case {
    int previousDay;
    int storedStreak;
    int streak;
  };
  // A bonus taken yesterday lengthens the streak, 4 to 5; a missed day starts again at 1, and so
  // does a previous day of -1. A streak of 5 adds 500 * 5 = 2500 to the prize.
  for (const Case& c : {Case{today - 1, 4, 5}, Case{today - 2, 4, 1}, Case{-1, 1, 1}}) {
    SCOPED_TRACE(c.previousDay);
    setCoins(0);
    store_.setIntegerForKey("daily_bonus_streak", c.storedStreak);
    BonusWheelLayer* wheel = open(c.previousDay);
    // The layer removes itself at the end; this reference keeps it alive so that its missing
    // parent can be checked.
    engine::RefPtr<BonusWheelLayer> keep(wheel);
    EXPECT_FALSE(wheel->getSpinButton()->isVisible());
    EXPECT_FLOAT_EQ(wheel->getContainer()->getBoundingBox().getMaxY(), 0) << "hidden below the screen";
    director_.step(1.05f);
    ASSERT_TRUE(wheel->getSpinButton()->isVisible());
    const float raised = wheel->getContainer()->getBoundingBox().getMaxY();
    // At rest the lowest 250 units of the container stay below the screen.
    EXPECT_NEAR(raised, wheel->getContainer()->getContentSize().height - 250, 0.5);

    // Taken right before the tap, so that no other draw can come between the forecast and the
    // spin.
    const int rotation = BonusWheelLayer::snapped(nextRotation());
    const int prize = BonusWheelLayer::kPrizes[static_cast<size_t>(BonusWheelLayer::sectorAt(rotation))];
    director_.tap(centreOf(wheel->getSpinButton()));
    EXPECT_TRUE(played("sound/spin_wheel.mp3"));
    EXPECT_FALSE(wheel->getSpinButton()->isVisible());
    director_.step(5.6f);
    EXPECT_NEAR(wheel->getWheel()->getRotation(), static_cast<float>(rotation), 0.01);
    EXPECT_EQ(coins(), 0) << "nothing until the results";
    // The user is paid when the rows appear, while the total on screen is complete only after both
    // rows have arrived, 2.1 s later.
    director_.step(2);
    EXPECT_EQ(wheel->getRowCount(), 2);
    EXPECT_EQ(coins(), prize + 500 * c.streak);
    EXPECT_EQ(store_.getIntegerForKey("daily_bonus_streak", 0), c.streak);
    EXPECT_EQ(store_.getIntegerForKey("last_daily_bonus", 0), today);
    director_.step(2.1f);
    EXPECT_EQ(wheel->getTotal(), static_cast<uint64_t>(prize + 500 * c.streak)) << "both rows have arrived";
    EXPECT_EQ(wheel->getTotalLabel()->getString(), Utils::fullCurrency(prize + 500.0 * c.streak));
    director_.step(5);
    EXPECT_EQ(wheel->getParent(), nullptr);
    EXPECT_EQ(coins(), prize + 500 * c.streak) << "paid once";
  }
}

TEST_F(BonusWheelLayerTest, ClosingBeforeTheResultPaysNothing) {
  BonusWheelLayer* wheel = open(-1);
  engine::RefPtr<BonusWheelLayer> keep(wheel);
  director_.step(1.05f);
  director_.tap(centreOf(wheel->getCloseButton()));
  EXPECT_EQ(wheel->getParent(), nullptr);
  // Runs on well past the time of a whole spin, so a payment still scheduled would show.
  director_.step(10);
  EXPECT_EQ(coins(), 0);
}

// The first label under the node, depth first, that shows this text.
const engine::Label* labelShowing(const engine::Node* node, const std::string& text) {
  for (const engine::Node* child : node->getChildren()) {
    // A child is compared before its own children are searched, which gives the depth-first order.
    if (const auto* label = dynamic_cast<const engine::Label*>(child); label && label->getString() == text)
      return label;
    if (const engine::Label* found = labelShowing(child, text)) return found;
  }
  return nullptr;
}

// At 5:4 and 4:3 a long streak's text stays clear of its row's calendar icon, still ending 20 in
// from the row's right edge; where it fits (16:9) it keeps its full size.
TEST_F(BonusWheelLayerTest, TheReturnBonusTextStaysClearOfItsIconInNarrowWindows) {
  const int today = Utils::getEpochDay();
  // With a height of 768 these widths are 5:4, 4:3 and close to 16:9. The stored streaks 0 and 19
  // become 1 and 20, giving the shortest text, 1 X 500 = 500, and a long one, 20 X 500 = 10000.
  for (float width : {960.0f, 1024.0f, 1365.0f}) {
    for (int stored : {0, 19}) {
      SCOPED_TRACE(std::to_string(width) + " streak " + std::to_string(stored + 1));
      // The window is sized before the wheel is created, so the layer is laid out for this width.
      director_.view()->setFrameSize(engine::Size(width, 768));
      store_.setIntegerForKey("daily_bonus_streak", stored);
      BonusWheelLayer* wheel = open(today - 1);
      engine::RefPtr<BonusWheelLayer> keep(wheel);
      director_.step(1.05f);
      director_.tap(centreOf(wheel->getSpinButton()));
      // The 5.6 s spin and 2 s more, as in the payment test, after which the rows exist.
      director_.step(7.6f);
      const int streak = stored + 1;
      const std::string text = std::to_string(streak) + " X 500 = " + std::to_string(streak * 500);
      const engine::Label* value = labelShowing(wheel, text);
      ASSERT_NE(value, nullptr);
      const engine::Node* row = value->getParent();
      const engine::Sprite* icon = nullptr;
      for (const engine::Node* child : row->getChildren()) {
        if (const auto* sprite = dynamic_cast<const engine::Sprite*>(child)) icon = sprite;
      }
      ASSERT_NE(icon, nullptr);
      // Text and icon are children of the same row, so their boxes share one coordinate system and
      // can be compared directly.
      EXPECT_GT(value->getBoundingBox().getMinX(), icon->getBoundingBox().getMaxX());
      EXPECT_FLOAT_EQ(value->getBoundingBox().getMaxX(), row->getContentSize().width - 20);
      if (width >= 1365) {
        EXPECT_FLOAT_EQ(value->getScale(), 1);
      }
      // The pass ends before the overlay would leave by itself, so it is taken off here and the
      // next pass starts on a clear scene.
      wheel->removeFromParent();
    }
  }
}

TEST_F(BonusWheelLayerTest, SectorLabelsSitOnTheirSectors) {
  BonusWheelLayer* wheel = open(-1);
  const engine::Size size = wheel->getWheel()->getContentSize();
  for (int i : {0, 3, 11}) {
    const engine::Label* label = wheel->getSectorLabel(i);
    EXPECT_EQ(label->getString(), Utils::currency(BonusWheelLayer::kPrizes[static_cast<size_t>(i)]));
    // Label positions count from the wheel's lower left corner, so the centre is subtracted to get
    // the distance along the radius.
    const Vec2 fromCentre = label->getPosition() - Vec2(size.width / 2, size.height / 2);
    EXPECT_NEAR(fromCentre.length(), 330, 0.01);
    // Each sector turns its label 30 degrees back from the one before: 180 for sector 0, 90 for 3
    // and -150 for 11. The angle is compared as it is, without wrapping to a positive value.
    EXPECT_NEAR(label->getRotation(), 180 - 30 * i, 0.001);
  }
}

}  // namespace
}  // namespace lobby_test
