/*
 * Checks where the rummy tutorial page places its logo, example cards and rules, and what it
 * leaves out when both flags are off. Positions are compared as world boxes on a 1024 by 768
 * screen with y pointing up, so "768 - 80" is 80 below the top edge.
 */
#include "rummy/RummyTutorialLayer.h"

#include "engine/scene/Sprite.h"
#include "tests/Classes/rummy/RummyFixture.h"

namespace {

using RummyTutorialLayerTest = rummy_test::RummyFixture;

TEST_F(RummyTutorialLayerTest, LaysTheExamplesDownTheLeftAndTheRulesDownTheRight) {
  RummyTutorialLayer* page = RummyTutorialLayer::create(com::quorvinlabs::RUMMY_POOL_101, true, true, 200);
  ASSERT_NE(page, nullptr);
  scene_->addChild(page);
  EXPECT_NE(page->getCloseButton(), nullptr);
  EXPECT_TRUE(page->isModal());
  const engine::Rect logo = worldBox(page->getLogo());
  EXPECT_FLOAT_EQ(logo.getMidX(), 512 + 62);
  EXPECT_FLOAT_EQ(logo.getMaxY(), 768 - 25);
  engine::Rect card = worldBox(page->getCard(0));
  EXPECT_FLOAT_EQ(card.getMinX(), 2);
  EXPECT_FLOAT_EQ(card.getMaxY(), 768 - 80);
  for (size_t i = 1; i < 3; ++i) {
    engine::Rect next = worldBox(page->getCard(i));
    EXPECT_FLOAT_EQ(next.getMidX(), card.getMidX() + 2);
    EXPECT_FLOAT_EQ(next.getMaxY(), card.getMinY() - 55);
    // Each card is measured from the one before it, so the offsets add up: the third card's middle
    // is 4 to the right of the first's.
    card = next;
  }
  engine::Rect rule = worldBox(page->getRule(0));
  EXPECT_FLOAT_EQ(rule.getMaxX(), 1024 - 55);
  EXPECT_FLOAT_EQ(rule.getMaxY(), 768 - 148);
  for (size_t i = 1; i < 4; ++i) {
    engine::Rect next = worldBox(page->getRule(i));
    // The first rule is placed by its right edge, the later ones by its left edge, so rules of
    // different widths still line up.
    EXPECT_FLOAT_EQ(next.getMinX(), rule.getMinX());
    EXPECT_FLOAT_EQ(next.getMaxY(), rule.getMinY() - 75);
    rule = next;
  }
  // Both columns stay on the screen.
  EXPECT_GE(card.getMinY(), 0);
  EXPECT_GE(rule.getMinY(), 0);
}

TEST_F(RummyTutorialLayerTest, TheLoadingScreensPageHasNoCloseButton) {
  RummyTutorialLayer* page = RummyTutorialLayer::create(com::quorvinlabs::RUMMY_POINTS, false, false, 100);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getCloseButton(), nullptr);
  EXPECT_FALSE(page->isModal());
  EXPECT_EQ(page->getOpacity(), 100);
}

}  // namespace
