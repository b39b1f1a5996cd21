/*
 * Checks how a text notation becomes a row of card nodes: a comma separates cards within a group,
 * a colon separates groups. Each test creates a hand from such a text, then compares the cards'
 * left edges, the total width, the names and the open state. Expected positions are written in
 * card widths and multiplied by the size of the style, so one table serves all styles. The hands
 * are never put on a scene, since the layout is complete after creation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "table/TTHand.h"

namespace ui_test {
namespace {

class TTHandTest : public UiFixture {
 protected:
  // The base fixture has already loaded the menu sheet; this adds the table sheet before a test
  // makes its first hand.
  TTHandTest() { EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("table/items.plist")); }

  static std::vector<float> lefts(const TTHand* hand) {
    std::vector<float> xs;
    for (const auto& card : hand->getCards()) xs.push_back(card->getBoundingBox().getMinX());
    return xs;
  }
};

TEST_F(TTHandTest, LaysOutGroupsWithOverlapsAndAGapOfOneCard) {
  // A comma moves the next card by 0.33 of a width, a colon by 1.33. For "As,Kd:2c" the left edges
  // are 0, 0.33 and 0.33 + 1.33 = 1.66, and the width is the last edge plus one card, 2.66.
  struct Case {
    const char* notation;
    TPCardStyle style;
    std::vector<std::string> cards;
    // Card positions and the width, in card widths.
    std::vector<float> lefts;
    float width;
  };
  const Case cases[] = {
      {"As,Kd:2c", TPCardStyle::Normal, {"As", "Kd", "2c"}, {0, 0.33f, 1.66f}, 2.66f},
      {"Th,Jh,Qh,Kh,Ah", TPCardStyle::Big, {"Th", "Jh", "Qh", "Kh", "Ah"}, {0, 0.33f, 0.66f, 0.99f, 1.32f}, 2.32f},
      {"7h", TPCardStyle::Small, {"7h"}, {0}, 1},
      {"2c:3d:4h,5s", TPCardStyle::Normal, {"2c", "3d", "4h", "5s"}, {0, 1.33f, 2.66f, 2.99f}, 3.99f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notation);
    TTHand* hand = TTHand::create(c.notation, c.style, true);
    ASSERT_NE(hand, nullptr);
    const engine::Size card = TPCard::getSize(c.style);
    EXPECT_NEAR(hand->getContentSize().width, c.width * card.width, 1e-3);
    EXPECT_FLOAT_EQ(hand->getContentSize().height, card.height);
    ASSERT_EQ(hand->getCards().size(), c.cards.size());
    for (size_t i = 0; i < c.cards.size(); ++i) {
      const TPCard* view = hand->getCards()[i].get();
      EXPECT_EQ(view->spec(), c.cards[i]);
      EXPECT_NEAR(view->getBoundingBox().getMinX(), c.lefts[i] * card.width, 1e-3);
      EXPECT_FLOAT_EQ(view->getBoundingBox().getMinY(), 0);
      EXPECT_TRUE(view->isOpen());
    }
    // The last card ends on the node's right edge.
    EXPECT_NEAR(hand->getCards().back()->getBoundingBox().getMaxX(), hand->getContentSize().width, 1e-3);
  }
}

TEST_F(TTHandTest, NamesTheFirstCardOfEachGroupAndShowsBacksWhenClosed) {
  TTHand* hand = TTHand::create("As,Kd:2c,3c:Qh", TPCardStyle::Normal, false);
  ASSERT_NE(hand, nullptr);
  // The name sits on the card node itself. The groups here hold 2, 2 and 1 cards, so they begin at
  // cards 0, 2 and 4.
  EXPECT_EQ(hand->getChildByName("group_0"), hand->getCards()[0].get());
  EXPECT_EQ(hand->getChildByName("group_1"), hand->getCards()[2].get());
  EXPECT_EQ(hand->getChildByName("group_2"), hand->getCards()[4].get());
  EXPECT_EQ(hand->getChildByName("group_3"), nullptr);
  for (const auto& card : hand->getCards()) EXPECT_FALSE(card->isOpen());
}

TEST_F(TTHandTest, EmptyAndBrokenEntriesLeaveNoHoles) {
  // Empty groups and entries too short to be cards are skipped; the rest close up.
  TTHand* hand = TTHand::create("As,,x::Kd", TPCardStyle::Normal, true);
  ASSERT_NE(hand, nullptr);
  const float w = TPCard::getSize(TPCardStyle::Normal).width;
  ASSERT_EQ(lefts(hand).size(), 2u);
  // Kd stands one group step after As, at 1.33, so the skipped entries take no room and the empty
  // group adds no second gap.
  EXPECT_NEAR(lefts(hand)[1], 1.33f * w, 1e-3);
  EXPECT_NEAR(hand->getContentSize().width, 2.33f * w, 1e-3);
  // Group numbers count only groups that have cards, so Kd is in group_1 although an empty group
  // comes before it.
  EXPECT_EQ(hand->getChildByName("group_1"), hand->getCards()[1].get());

  TTHand* empty = TTHand::create("", TPCardStyle::Big, true);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->getCards().empty());
  EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
}

}  // namespace
}  // namespace ui_test
