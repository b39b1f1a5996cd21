/*
 * Builds tutorial overlays through VideoPokerTutorial::create and measures the resulting node
 * tree, with no frames stepped or input sent. One test walks the game types to check the logo and
 * the creation arguments; the other walks the nine sample hands and checks cards, captions, bands
 * and positions. The expected coordinates assume a 1024 x 768 design size with y growing upwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "videopoker/VideoPokerTutorial.h"

using com::quorvinlabs::VideoPokerGameType;
using engine::Rect;
using engine::Vec2;

namespace videopoker_test {
namespace {

class VideoPokerTutorialTest : public ScreenFixture {};

TEST_F(VideoPokerTutorialTest, EveryVariantShowsItsLogo) {
  // Indexed by the numeric value of the game type, so the order has to follow that enum.
  const char* logos[] = {"logo_jacks_or_better.png",    "logo_deuces_wild.png",   "logo_double_bonus.png",
                         "logo_bonus_poker.png",        "logo_double_double.png", "logo_triple_double.png",
                         "logo_bonus_poker_deluxe.png", "logo_aces_faces.png"};
  for (int type = 0; type < 8; ++type) {
    SCOPED_TRACE(type);
    VideoPokerTutorial* tutorial = VideoPokerTutorial::create(static_cast<VideoPokerGameType>(type), false, false, 100);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(tutorial->getLogo(), nullptr);
    EXPECT_EQ(tutorial->getLogo()->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(logos[type]));
    const Rect logo = tutorial->getLogo()->getBoundingBox();
    // The logo's centre sits at 70% of the width, 716.8, and at half of the height of 768.
    EXPECT_FLOAT_EQ(logo.getMidX(), 0.7f * 1024);
    EXPECT_FLOAT_EQ(logo.getMidY(), 384);
    EXPECT_EQ(tutorial->getOpacity(), 100);
    EXPECT_EQ(tutorial->getCloseButton(), nullptr);
    EXPECT_FALSE(tutorial->isModal());
  }
  // 8 is one past the last variant: the tutorial is still built with its nine hands, only without
  // a logo.
  VideoPokerTutorial* none = VideoPokerTutorial::create(static_cast<VideoPokerGameType>(8), true, true, 200);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getLogo(), nullptr);
  EXPECT_EQ(none->getHands().size(), 9u);
}

TEST_F(VideoPokerTutorialTest, NineHandsHangInTwoColumnsUnderTheRoyalFlush) {
  VideoPokerTutorial* tutorial = VideoPokerTutorial::create(com::quorvinlabs::VIDEOPOKER_BONUS, true, true, 200);
  ASSERT_NE(tutorial, nullptr);
  const auto& hands = tutorial->getHands();
  ASSERT_EQ(hands.size(), 9u);
  // Same order as getHands() and getCaptions(): index 0 is the large royal flush, and 1 to 8 fill
  // the rows below it from left to right.
  const char* notations[] = {"Th,Jh,Qh,Kh,Ah", "As,2s,3s,4s,5s", "9h,9d,9s,9c,2h", "4s,4c,4h,Kh,Kd", "Ac,5c,8c,Tc,Jc",
                             "4c,5s,6h,7h,8d", "Qh,Qc,Qd,4c,7h", "Jh,Js,Ah,Ac,2d", "Kh,Ks,Ah,4c,6s"};
  const char* captions[] = {"ROYAL FLUSH", "STRAIGHT FLUSH",  "FOUR OF A KIND", "FULL HOUSE", "FLUSH",
                            "STRAIGHT",    "THREE OF A KIND", "TWO PAIRS",      "PAIR"};

  // Five big cards (122 x 180) a third of a card apart: 122 x 2.32 wide.
  const Rect royal = hands[0]->getBoundingBox();
  // The first card counts in full and the other four add 0.33 of a width each: 122 x (1 + 4 x
  // 0.33) = 283.04.
  EXPECT_NEAR(royal.size.width, 283.04f, 1e-2);
  EXPECT_FLOAT_EQ(royal.size.height, 180);
  EXPECT_FLOAT_EQ(royal.getMidX(), 256);
  EXPECT_FLOAT_EQ(royal.getMaxY(), 768 - 40);

  for (size_t k = 0; k < hands.size(); ++k) {
    SCOPED_TRACE(k);
    std::string shown;
    for (const auto& card : hands[k]->getCards()) {
      shown += (shown.empty() ? "" : ",") + card->spec();
      EXPECT_TRUE(card->isOpen());
      EXPECT_EQ(card->getStyle(), TPCardStyle::Big);
    }
    EXPECT_EQ(shown, notations[k]);
    EXPECT_EQ(tutorial->getCaptions()[k]->getString(), captions[k]);

    const Rect box = hands[k]->getBoundingBox();
    if (k > 0) {
      EXPECT_FLOAT_EQ(hands[k]->getScale(), 0.66f);
      // Integer division pairs the hands into rows: k = 1 and 2 give row 0, k = 7 and 8 give row
      // 3. The royal flush ends at 728 - 180 = 548, so the last row starts at 548 - 390 = 158.
      const float top = royal.getMinY() - 130 * static_cast<float>((k - 1) / 2);
      EXPECT_FLOAT_EQ(box.getMaxY(), top);
      // Odd hands end 10 left of the centre line at 256 and even ones begin 10 right of it, which
      // leaves a gutter of 20.
      if (k % 2 == 1) {
        EXPECT_FLOAT_EQ(box.getMaxX(), royal.getMidX() - 10);
      } else {
        EXPECT_FLOAT_EQ(box.getMinX(), royal.getMidX() + 10);
      }
    }
    // The band covers the bottom third of the hand; the caption sits in it, a little low.
    const Rect band = tutorial->getBands()[k]->getBoundingBox();
    EXPECT_NEAR(band.size.width, box.size.width, 1e-3);
    EXPECT_NEAR(band.size.height, box.size.height / 3, 1e-3);
    EXPECT_FLOAT_EQ(band.getMinY(), box.getMinY());
    EXPECT_FLOAT_EQ(band.getMidX(), box.getMidX());
    EXPECT_EQ(tutorial->getBands()[k]->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(tutorial->getBands()[k]->getOpacity(), 190);
    const engine::Label* caption = tutorial->getCaptions()[k];
    // The hand's scale, or less for a caption that would not fit its band.
    EXPECT_LE(caption->getScale(), k == 0 ? 1 : 0.66f);
    const Rect text = caption->getBoundingBox();
    // A caption smaller than its hand's scale is accepted only if it fills over 93% of the band,
    // so shrinking further than the fit requires fails.
    EXPECT_TRUE(caption->getScale() == (k == 0 ? 1 : 0.66f) || text.size.width > 0.93f * band.size.width);
    EXPECT_LE(text.size.width, band.size.width);
    EXPECT_NEAR(text.getMidX(), band.getMidX(), 1e-3);
    // The drop of 5 scales with the hand: 5 x 0.66 = 3.3 for the small ones.
    EXPECT_NEAR(text.getMidY(), band.getMidY() - (k == 0 ? 5 : 3.3f), 1e-3);
    // Everything stays on screen.
    EXPECT_GE(box.getMinY(), 0);
    EXPECT_GE(box.getMinX(), 0);
  }
}

}  // namespace
}  // namespace videopoker_test
