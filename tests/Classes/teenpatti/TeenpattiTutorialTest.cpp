/*
 * Lays out the tutorial overlay for the variant numbers 0 to 7 and compares its pictures, text and
 * closing with fixed figures. The tests that walk the variants get each overlay from open(), which
 * adds it to the fixture's scene, and then measure its parts against each other in a 1024 by 768
 * window with y running upwards. Pictures are checked by comparing sprite frames with those in the
 * shared cache.
 */
#include <string>

#include "TeenpattiFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "teenpatti/TeenpattiTutorial.h"

namespace teenpatti_test {
namespace {

using com::quorvinlabs::TeenpattiGameType;

class TeenpattiTutorialTest : public TeenpattiFixture {
 protected:
  TeenpattiTutorial* open(int variant, bool closeButton = true) {
    TeenpattiTutorial* t = TeenpattiTutorial::create(static_cast<TeenpattiGameType>(variant), closeButton, true, 200);
    // A fatal assertion can't be used in a function that returns a value, so a failed create comes
    // back as null and the callers assert on it.
    EXPECT_TRUE(t) << variant;
    if (t) scene()->addChild(t, 1020);
    return t;
  }
  static bool shows(const engine::Sprite* sprite, const std::string& frame) {
    return sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  }
};

TEST_F(TeenpattiTutorialTest, TheRankingHangsBestFirstAndMuflisTurnsItOver) {
  for (int variant = 0; variant < 8; ++variant) {
    TeenpattiTutorial* t = open(variant);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTitle()->getBoundingBox().getMinX(), 15);
    EXPECT_EQ(t->getTitle()->getBoundingBox().getMaxY(), 768 - 33);
    EXPECT_EQ(t->getMarker()->getBoundingBox().getMaxY(), t->getTitle()->getBoundingBox().getMinY() - 26);
    // The extra 1 lets the first row share the loop's gap of 13: minY + 1 - 13 = minY - 12.
    float above = t->getMarker()->getBoundingBox().getMinY() + 1;  // the first row hangs 12 below the marker
    for (int row = 0; row < TeenpattiTutorial::kHands; ++row) {
      // Variant 2 hangs the same pictures upside down: row 0 shows tut_card_5 and row 5 shows
      // tut_card_0.
      const int n = variant == 2 ? 5 - row : row;
      const engine::Sprite* hand = t->getHandPicture(row);
      EXPECT_TRUE(shows(hand, "tut_card_" + std::to_string(n) + ".png")) << variant << " row " << row;
      EXPECT_EQ(hand->getBoundingBox().getMaxY(), above - 13) << variant << " row " << row;
      EXPECT_EQ(hand->getBoundingBox().getMidX(), t->getMarker()->getBoundingBox().getMidX());
      above = hand->getBoundingBox().getMinY();
    }
    EXPECT_GE(t->getHandPicture(5)->getBoundingBox().getMinY(), 0);  // the column fits the window
    t->removeFromParent();
  }
}

TEST_F(TeenpattiTutorialTest, EachVariantShowsItsLogoAndTextRightOfTheColumn) {
  // Indexed by variant number; the null at 3 marks the variant that has neither logo nor text.
  const char* logos[] = {"logo_classic.png", "logo_ak47.png", "logo_muflis.png", nullptr,
                         "logo_hukam.png",   "logo_high_joker.png", "logo_low_joker.png", "logo_royal.png"};
  for (int variant = 0; variant < 8; ++variant) {
    TeenpattiTutorial* t = open(variant);
    ASSERT_TRUE(t);
    if (!logos[variant]) {
      EXPECT_FALSE(t->getLogo());
      EXPECT_FALSE(t->getDescription());
      continue;
    }
    ASSERT_TRUE(t->getLogo() && t->getDescription());
    EXPECT_TRUE(shows(t->getLogo(), logos[variant]));
    const float right = t->getHandPicture(0)->getBoundingBox().getMaxX();
    // The middle of the space right of the column: a column ending at 224 would put it at 224 +
    // 800 / 2 = 624.
    EXPECT_EQ(t->getLogo()->getBoundingBox().getMidX(), right + (1024 - right) / 2);
    EXPECT_EQ(t->getLogo()->getBoundingBox().getMinY(), 384);
    EXPECT_EQ(t->getDescription()->getString(), TeenpattiTutorial::description(variant));
    // Centred like the logo, the text keeps 40 free on either side.
    EXPECT_EQ(t->getDescription()->getWidth(), 1024 - right - 80);
    EXPECT_EQ(t->getDescription()->getBoundingBox().getMaxY(), 384 - 20);
    EXPECT_EQ(t->getDescription()->getBoundingBox().getMidX(), t->getLogo()->getBoundingBox().getMidX());
    EXPECT_GE(t->getDescription()->getBoundingBox().getMinY(), 0);
    t->removeFromParent();
  }
  EXPECT_EQ(std::string(TeenpattiTutorial::description(6)),
            "Treat lowest card in your hand as Joker. All other cards with same value also become jokers.");
  EXPECT_FALSE(TeenpattiTutorial::logoFrame(8));
  EXPECT_FALSE(TeenpattiTutorial::logoFrame(-1));
}

TEST_F(TeenpattiTutorialTest, TheMenuOverlayClosesAndTheLaunchOverlayHasNoButton) {
  TeenpattiTutorial* launch = TeenpattiTutorial::create(com::quorvinlabs::TEENPATTI_HUKAM, false, false, 100);
  ASSERT_TRUE(launch);
  EXPECT_FALSE(launch->getCloseButton());
  EXPECT_FALSE(launch->isModal());
  EXPECT_EQ(launch->getOpacity(), 100);

  // The reference keeps the overlay alive once it has left the scene, so its parent can still be
  // read after the tap.
  engine::RefPtr<TeenpattiTutorial> help(open(0));
  ASSERT_TRUE(help && help->getCloseButton());
  director_.step();
  director_.tap(centreOf(help->getCloseButton()));
  director_.step();
  EXPECT_FALSE(help->getParent());
}

}  // namespace
}  // namespace teenpatti_test
