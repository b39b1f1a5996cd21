/*
 * Checks a single card view: the pictures and rank mark chosen from its text and style, and the
 * switches for open, opacity and selection. Cards are created straight from text such as "As" and
 * inspected without being added to a scene, as nothing here depends on animation. Sprites expose
 * frames and not names, so a helper works back from a frame to its file name to keep failures
 * readable.
 */
#include "table/TPCard.h"

#include <gtest/gtest.h>

#include "TableViewFixture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace table_test {
namespace {

using TPCardTest = TableViewFixture;

// Tries every prefix with every suit, 18 names in all, and compares cached frame pointers. A frame
// outside that set gives "?", which then shows up as a mismatch in the test.
std::string frameName(engine::Sprite* sprite) {
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (const char* suit : {"heart", "spade", "club", "diamond", "joker", "back"}) {
    for (const char* prefix : {"", "small_", "big_"}) {
      std::string name = std::string(prefix) + "card_" + suit + ".png";
      if (cache->getSpriteFrameByName(name) == sprite->getSpriteFrame()) return name;
    }
  }
  return "?";
}

struct Look {
  const char* text;
  TPCardStyle style;
  const char* face;
  const char* back;
  const char* rank;  // label text; nullptr for the joker mark
  // Where the top left corner of the rank mark lies, in the card's own coordinates.
  engine::Vec2 markTopLeft;
  // Expected label colour, black for spades and clubs and white otherwise. It is not looked at
  // when the mark is a sprite.
  bool black;
};

TEST_F(TPCardTest, BuildsFaceBackAndRankMarkByStyleAndSuit) {
  // T is shown as "10" and, except on big cards, starts 2 points further left than a single
  // character. Suit z gives the joker face: "7z" still has a rank label, while "Zz" has a picture
  // in its place.
  const Look looks[] = {
      {"As", TPCardStyle::Normal, "card_spade.png", "card_back.png", "A", {8, 115}, true},
      {"Td", TPCardStyle::Normal, "card_diamond.png", "card_back.png", "10", {6, 115}, false},
      {"Tc", TPCardStyle::Big, "big_card_club.png", "big_card_back.png", "10", {10, 170}, true},
      {"Kh", TPCardStyle::Small, "small_card_heart.png", "small_card_back.png", "K", {8, 50}, false},
      {"Ts", TPCardStyle::Small, "small_card_spade.png", "small_card_back.png", "10", {6, 50}, true},
      {"7z", TPCardStyle::Normal, "card_joker.png", "card_back.png", "7", {8, 115}, false},
      {"Zz", TPCardStyle::Small, "small_card_joker.png", "small_card_back.png", nullptr, {8, 50}, false},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.text);
    TPCard* card = TPCard::create(look.text, look.style);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->spec(), look.text);
    EXPECT_EQ(card->getContentSize(), TPCard::getSize(look.style));
    EXPECT_EQ(card->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(frameName(card->getFace()), look.face);
    EXPECT_EQ(frameName(card->getBack()), look.back);
    engine::Node* mark = card->getRankMark();
    // The mark is either a label or a sprite, and a failed cast tells which one was built.
    auto* label = dynamic_cast<engine::Label*>(mark);
    if (look.rank) {
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->getString(), look.rank);
      EXPECT_EQ(label->getColor(), look.black ? engine::Color3B::BLACK : engine::Color3B::WHITE);
      EXPECT_EQ(label->getAdditionalKerning(), look.style == TPCardStyle::Big ? 0 : -2);
    } else {
      EXPECT_EQ(label, nullptr);
      auto* sprite = dynamic_cast<engine::Sprite*>(mark);
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->getSpriteFrame(),
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("joker_text.png"));
    }
    // The bounding box includes the mark's scale. Its origin is the bottom left corner, so the
    // height is added to reach the top.
    const engine::Rect box = mark->getBoundingBox();
    EXPECT_VEC2_NEAR(look.markTopLeft, engine::Vec2(box.origin.x, box.origin.y + box.size.height), 0.01f);
    // Made face down.
    EXPECT_FALSE(card->isOpen());
    EXPECT_TRUE(card->getBack()->isVisible());
    EXPECT_FALSE(mark->isVisible());
  }
}

// In a hand the next card covers all but 0.33 of a card's width: the big "10" stays inside that
// strip, where it was cut to "1".
TEST_F(TPCardTest, BigRanksFitTheStripAnOverlappingCardLeaves) {
  // For a big card 122 wide the strip is about 40.3.
  const float strip = 0.33f * TPCard::getSize(TPCardStyle::Big).width;
  for (const char* text : {"Th", "Ts"}) {
    SCOPED_TRACE(text);
    TPCard* card = TPCard::create(text, TPCardStyle::Big);
    ASSERT_NE(card, nullptr);
    const engine::Rect box = card->getRankMark()->getBoundingBox();
    EXPECT_LE(box.getMaxX(), strip + 0.01f);
    // The mark starts 10 in from the edge, which leaves about 30.3 of room. It must use more than
    // half of that, about 15.1.
    EXPECT_GT(box.size.width, 0.5f * (strip - 10)) << "narrowed, not squashed away";
  }
  for (const char* text : {"As", "Qd", "7c"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TPCard::create(text, TPCardStyle::Big)->getRankMark()->getScaleX(), 1) << "one letter keeps its shape";
  }
  // The same two digits on a normal card are not narrowed, so the squeeze belongs to the big
  // style.
  EXPECT_EQ(TPCard::create("Td", TPCardStyle::Normal)->getRankMark()->getScaleX(), 1);
}

TEST_F(TPCardTest, NormalJokerMarkIsScaledDown) {
  TPCard* normal = TPCard::create("Zz", TPCardStyle::Normal);
  TPCard* big = TPCard::create("Zz", TPCardStyle::Big);
  ASSERT_TRUE(normal && big);
  EXPECT_FLOAT_EQ(normal->getRankMark()->getScale(), 0.8f);
  EXPECT_FLOAT_EQ(big->getRankMark()->getScale(), 1.0f);
}

TEST_F(TPCardTest, OpenAndCloseSwitchPicturesAtOnce) {
  TPCard* card = TPCard::create("Qh", TPCardStyle::Big);
  ASSERT_NE(card, nullptr);
  card->open();
  EXPECT_TRUE(card->isOpen());
  EXPECT_TRUE(card->getFace()->isVisible());
  EXPECT_TRUE(card->getRankMark()->isVisible());
  EXPECT_FALSE(card->getBack()->isVisible());
  // No action is running, so callers can rely on the new state without letting time pass.
  EXPECT_EQ(card->getNumberOfRunningActions(), 0u);
  card->close();
  EXPECT_FALSE(card->isOpen());
  EXPECT_FALSE(card->getFace()->isVisible());
  EXPECT_FALSE(card->getRankMark()->isVisible());
  EXPECT_TRUE(card->getBack()->isVisible());
}

TEST_F(TPCardTest, OpacityReachesEveryPicture) {
  TPCard* card = TPCard::create("9c", TPCardStyle::Normal);
  ASSERT_NE(card, nullptr);
  card->setOpacity(120);
  // The casts give the list one common element type, which the compiler could not deduce from a
  // mix of node and sprite pointers.
  for (engine::Node* part : {static_cast<engine::Node*>(card), static_cast<engine::Node*>(card->getFace()),
                             static_cast<engine::Node*>(card->getBack()), card->getRankMark()}) {
    EXPECT_EQ(part->getOpacity(), 120);
  }
}

TEST_F(TPCardTest, SelectionIsOnlyAFlag) {
  TPCard* card = TPCard::create("5d", TPCardStyle::Small);
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->isSelected());
  const engine::Vec2 before = card->getPosition();
  card->setSelected(true);
  EXPECT_TRUE(card->isSelected());
  // Selecting leaves the card where it is; raising a selected card is up to whoever lays out the
  // hand.
  EXPECT_EQ(card->getPosition(), before);
}

TEST_F(TPCardTest, RefusesTextThatIsNotACardAndKnowsNominalSizes) {
  EXPECT_EQ(TPCard::create("A", TPCardStyle::Normal), nullptr);
  // The cast picks the overload that takes a card object, which has to refuse null just as the
  // text version refuses a lone "A".
  EXPECT_EQ(TPCard::create(static_cast<Card*>(nullptr), TPCardStyle::Normal), nullptr);
  EXPECT_EQ(TPCard::getSize(TPCardStyle::Small), engine::Size(40, 60));
  EXPECT_EQ(TPCard::getSize(TPCardStyle::Normal), engine::Size(85, 125));
  EXPECT_EQ(TPCard::getSize(TPCardStyle::Big), engine::Size(122, 180));
  // A value outside the enum gives zero size instead of some other style's.
  EXPECT_EQ(TPCard::getSize(static_cast<TPCardStyle>(7)), engine::Size::ZERO);
}

}  // namespace
}  // namespace table_test
