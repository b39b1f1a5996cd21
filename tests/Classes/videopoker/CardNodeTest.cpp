/*
 * Checks the node that draws one video poker card: which suit picture, rank text and colour a card
 * gets, where the parts lie, and how turning and holding change what is visible. Each test makes a
 * Card, builds a CardNode from it and reads the parts through their getters. The parts exist from
 * creation on, and setRevealed and setHeld only switch which of them are shown. The nodes need no
 * scene, as nothing is tapped or animated.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "videopoker/CardNode.h"

using engine::Rect;

namespace videopoker_test {
namespace {

// The fixture loads the video poker sheet, which the frame lookups below depend on.
class CardNodeTest : public ScreenFixture {};

TEST_F(CardNodeTest, ShowsSuitRankAndColourOfEachCard) {
  struct Case {
    const char* card;
    const char* suitFrame;
    const char* rank;
    bool black;
  };
  // The table covers the cases that differ: T is shown as "10", and a z card takes the joker
  // picture and black text, with "2z" still showing its rank.
  const Case cases[] = {
      {"As", "vp_spade.png", "A", true},    {"Kh", "vp_heart.png", "K", false}, {"Tc", "vp_club.png", "10", true},
      {"7d", "vp_diamond.png", "7", false}, {"2z", "vp_joker.png", "2", true},  {"Zz", "vp_joker.png", "", true},
  };
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    // The node does not keep its card alive, so the test holds a reference for as long as the node
    // is used.
    engine::RefPtr<Card> card(Card::create(c.card));
    CardNode* node = CardNode::create(card.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getCard(), card.get());
    EXPECT_EQ(node->getSuit()->getSpriteFrame(), frames->getSpriteFrameByName(c.suitFrame));
    EXPECT_EQ(node->getRank()->getString(), c.rank);
    // Two checks, so that a rank in some third colour fails whichever way the case goes.
    EXPECT_EQ(node->getRank()->getColor() == engine::Color3B::BLACK, c.black);
    EXPECT_EQ(node->getRank()->getColor() == engine::Color3B::WHITE, !c.black);
  }
  // A deck makes its aces with value 1.
  engine::RefPtr<Card> deckAce(Card::create(Suit::Diamonds, 1));
  CardNode* ace = CardNode::create(deckAce.get());
  ASSERT_NE(ace, nullptr);
  EXPECT_EQ(ace->getRank()->getString(), "A");
}

TEST_F(CardNodeTest, LaysOutItsPartsAndTurnsAndHolds) {
  engine::RefPtr<Card> card(Card::create("Qd"));
  CardNode* node = CardNode::create(card.get());
  ASSERT_NE(node, nullptr);
  const engine::Size size = node->getBack()->getContentSize();
  // The node takes its size from the picture of the back, and the other parts are placed relative
  // to that size.
  EXPECT_EQ(node->getContentSize(), size);
  const Rect back = node->getBack()->getBoundingBox();
  const Rect face = node->getBackground()->getBoundingBox();
  EXPECT_FLOAT_EQ(back.getMidX(), size.width / 2);
  EXPECT_FLOAT_EQ(back.getMidY(), size.height / 2);
  EXPECT_FLOAT_EQ(face.getMidX(), size.width / 2);
  EXPECT_FLOAT_EQ(face.getMidY(), size.height / 2);
  const Rect suit = node->getSuit()->getBoundingBox();
  // The suit's centre is 10 right of the card's middle and 40 below it, as y grows upward.
  EXPECT_FLOAT_EQ(suit.getMidX(), size.width / 2 + 10);
  EXPECT_FLOAT_EQ(suit.getMidY(), size.height / 2 - 40);
  const Rect rank = node->getRank()->getBoundingBox();
  EXPECT_FLOAT_EQ(rank.getMinX(), 10);
  EXPECT_FLOAT_EQ(rank.getMaxY(), size.height - 15);
  const Rect held = node->getHeldMarker()->getBoundingBox();
  EXPECT_FLOAT_EQ(held.getMidX(), size.width / 2);
  EXPECT_FLOAT_EQ(held.getMinY(), 0);

  // Made face down and not held.
  EXPECT_FALSE(node->isRevealed());
  EXPECT_FALSE(node->isHeld());
  EXPECT_FALSE(node->getSuit()->isVisible());
  EXPECT_FALSE(node->getRank()->isVisible());
  node->setRevealed(true);
  EXPECT_TRUE(node->isRevealed());
  EXPECT_FALSE(node->getBack()->isVisible());
  // The casts give the list one element type; with three different pointer types the loop's list
  // could not be deduced.
  for (engine::Node* part :
       {static_cast<engine::Node*>(node->getBackground()), static_cast<engine::Node*>(node->getSuit()),
        static_cast<engine::Node*>(node->getRank())}) {
    EXPECT_TRUE(part->isVisible());
  }
  node->setHeld(true);
  EXPECT_TRUE(node->isHeld());
  EXPECT_TRUE(node->getHeldMarker()->isVisible());
  // Turning and holding are separate states, so each has to be set back by its own call.
  node->setRevealed(false);
  node->setHeld(false);
  EXPECT_TRUE(node->getBack()->isVisible());
  EXPECT_FALSE(node->getBackground()->isVisible());
  EXPECT_FALSE(node->isHeld());
}

TEST_F(CardNodeTest, NoCardNoNode) {
  // A missing card makes creation return null, so callers have to check the result.
  EXPECT_EQ(CardNode::create(nullptr), nullptr);
}

}  // namespace
}  // namespace videopoker_test
