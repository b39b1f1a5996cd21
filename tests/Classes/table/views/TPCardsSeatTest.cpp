/*
 * Tests the player's own rack of cards: how groups are spaced, how taps select, and how drags
 * reorder cards or lift them out. The fixture deals a hand from text, with commas between cards
 * and colons between groups, and waits for the cards to settle before any touch. Touches are then
 * aimed at positions read from the live layout, and the outcome is read back as the same kind of
 * text. Because a move changes both the groups and the layout, cards and spots are looked up again
 * after each one.
 */
#include "table/TPCardsSeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableViewFixture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"

namespace table_test {
namespace {

// Raises the row: cards rest at this plus 60, and selected ones at this plus 140.
constexpr float kYShift = 25;

class TPCardsSeatTest : public TableViewFixture {
 protected:
  TPCardsSeatTest() {
    rack_ = TPCardsSeat::create(kYShift);
    EXPECT_NE(rack_, nullptr);
    scene()->addChild(rack_);
    rack_->setCardsOpen(true);
    rack_->setAllowCardsSelection(true);
    // Records the number of selected cards at each change, so an empty list means that no
    // selection was ever reported.
    rack_->selectionChangedCallback = [this](int n) { reported_.push_back(n); };
  }
  // The half second lets the dealt cards reach their places; a grip point taken earlier would miss
  // them.
  void deal(const std::string& hand) {
    rack_->showCards(hand);
    director_.advance(0.5f);
  }
  // Looks the card up by its current place and does not check the indexes. After a move the same
  // pair may name another card.
  TPCard* card(int group, int index) const { return rack_->getGroups()[group][index].get(); }
  // A point on the card, clear of its right-hand neighbour.
  static engine::Vec2 grip(TPCard* card) { return card->getPosition() + engine::Vec2(-20, 90); }
  void settle() { director_.advance(0.25f); }

  TPCardsSeat* rack_ = nullptr;
  std::vector<int> reported_;
};

struct Spacing {
  const char* hand;
  float spacing;
  // A negative value means the left edge is not checked.
  float leftX;
};

// Thirteen cards in one group get (1004 - 122) / 12 = 73.5. Four groups give up three gaps of 100
// first, so (1004 - 300 - 122) / 12 = 48.5. Three cards would get 441 and are held to 81.3, with
// the row centred. The 71 is a margin of 10 plus half a card, 61.
TEST_F(TPCardsSeatTest, SpacingShrinksToFitTheWindow) {
  // Window 1024 wide: W = 1004, big cards 122 wide, groups 100 apart, at most 2/3 of a card.
  const Spacing cases[] = {
      {"As,2s,3s,4s,5s,6s,7s,8s,9s,Ts,Js,Qs,Ks", 73.5f, 71},
      {"As,2s,3s:4s,5s,6s:7s,8s,9s:Ts,Js,Qs,Ks", 48.5f, 71},
      {"As,2s,3s", 122 * 2.0f / 3, (1004 - (2 * 122 * 2.0f / 3 + 122)) / 2 + 71},
      {"As", 30, -1},  // a single card leaves the left edge where it was
  };
  for (const Spacing& c : cases) {
    SCOPED_TRACE(c.hand);
    deal(c.hand);
    EXPECT_NEAR(rack_->getSpacing(), c.spacing, 0.01f);
    if (c.leftX >= 0) {
      EXPECT_NEAR(rack_->getLeftX(), c.leftX, 0.01f);
    }
    EXPECT_NEAR(rack_->getLiftHeight(), 1.5f * 180 + kYShift, 0.01f);
  }
}

TEST_F(TPCardsSeatTest, CardsSitAtTheirSpotsAndSelectedOnesStandHigher) {
  deal("As,Ks,Qs:7h,7d");
  const float s = rack_->getSpacing();
  const float left = rack_->getLeftX();
  EXPECT_NEAR(rack_->xForSpot(1, 0), left + 3 * s + 100, 0.01f);
  // Spots beyond a group's ends lie a further 50, half the gap between groups, away from its
  // cards.
  EXPECT_NEAR(rack_->xForSpot(1, -1), left + 3 * s + 100 - s - 50, 0.01f);
  EXPECT_NEAR(rack_->xForSpot(1, 3), left + 3 * s + 100 + 3 * s + 50, 0.01f);
  for (int g = 0; g < 2; ++g) {
    for (int i = 0; i < static_cast<int>(rack_->getGroups()[g].size()); ++i) {
      EXPECT_VEC2_NEAR(engine::Vec2(rack_->xForSpot(g, i), kYShift + 60), card(g, i)->getPosition(), 0.01f);
      // Later cards in a group lie on top of earlier ones, which is why a grip has to avoid the
      // right-hand side.
      EXPECT_EQ(card(g, i)->getLocalZOrder(), i + 2);
    }
  }
  director_.tap(grip(card(1, 0)));
  EXPECT_EQ(reported_, std::vector<int>{1});
  // The selection is reported at once, but the card takes a moment to slide up by 80.
  settle();
  EXPECT_TRUE(card(1, 0)->isSelected());
  EXPECT_NEAR(card(1, 0)->getPositionY(), kYShift + 140, 0.01f);
  // The grip is worked out afresh, since the card now stands higher.
  director_.tap(grip(card(1, 0)));
  EXPECT_EQ(reported_, (std::vector<int>{1, 0}));
}

TEST_F(TPCardsSeatTest, DropSpotsAreFoundFromEitherEnd) {
  deal("As,Ks,Qs:7h,7d");
  int g = -1, i = -1;
  rack_->searchForward(rack_->xForSpot(1, 1), &g, &i);  // spots (1,0), (1,1), (1,2) all cover it
  EXPECT_EQ(std::pair(g, i), std::pair(1, 0));
  rack_->searchBackward(rack_->xForSpot(1, 1), &g, &i);
  EXPECT_EQ(std::pair(g, i), std::pair(1, 2));
  // Points past either end still give a usable spot: on the right (1, 2), just after the last
  // card, and on the left (0, 0).
  rack_->searchForward(5000, &g, &i);
  EXPECT_EQ(std::pair(g, i), std::pair(1, 2));
  rack_->searchBackward(-5000, &g, &i);
  EXPECT_EQ(std::pair(g, i), std::pair(0, 0));
}

TEST_F(TPCardsSeatTest, AStepOfSixPointsIsADragNotATap) {
  deal("As,Ks,Qs:7h,7d");
  const engine::Vec2 at = grip(card(0, 1));
  director_.touchDown(at);
  // One step of 6 gives 36 when squared, above the limit of 25, so it counts as a drag and selects
  // nothing.
  director_.touchMove(at + engine::Vec2(6, 0));
  director_.touchUp(at + engine::Vec2(6, 0));
  EXPECT_TRUE(reported_.empty());
  EXPECT_FALSE(card(0, 1)->isSelected());

  director_.touchDown(at);
  // The finger ends at the same point as before, but two steps of 3 add up to just 18 in squares,
  // so this remains a tap.
  director_.touchMove(at + engine::Vec2(3, 0));
  director_.touchMove(at + engine::Vec2(6, 0));  // 9 + 9 < 25
  director_.touchUp(at + engine::Vec2(6, 0));
  EXPECT_EQ(reported_, std::vector<int>{1});
}

TEST_F(TPCardsSeatTest, DraggingACardAlongTheRackMovesItBetweenGroups) {
  deal("As,Ks,Qs:7h,7d");
  const engine::Vec2 from = grip(card(0, 0));
  const engine::Vec2 to(rack_->xForSpot(1, 1) + 10, from.y);
  director_.drag(from, to, 30);
  // The rack closes up behind the card, so it lands where the finger is in the new layout.
  EXPECT_EQ(rack_->spec(), "Ks,Qs:7h,7d,As");
  EXPECT_EQ(rack_->getDraggedCard(), nullptr);
  EXPECT_TRUE(reported_.empty());
  settle();
  EXPECT_VEC2_NEAR(engine::Vec2(rack_->xForSpot(1, 2), kYShift + 60), card(1, 2)->getPosition(), 0.01f);
  // Four cards still come before the moved one, so it settles at the old (1, 1) position, 10 from
  // the finger and well within the tolerance.
  EXPECT_NEAR(card(1, 2)->getPositionX(), to.x, 25);

  // Back to the far left.
  const engine::Vec2 back = grip(card(1, 2));
  director_.drag(back, engine::Vec2(0, back.y), 30);
  EXPECT_EQ(rack_->spec(), "As,Ks,Qs:7h,7d");
}

TEST_F(TPCardsSeatTest, ALiftedCardReturnsHomeOrDropsWhereItComesDown) {
  deal("As,Ks,Qs:7h");
  const engine::Vec2 from = grip(card(1, 0));
  director_.touchDown(from);
  // The card rises to 85 + 150 = 235, still under the lift height of 295. The next move takes it
  // to 345, and it leaves the hand.
  director_.touchMove(from + engine::Vec2(0, 150));
  director_.touchMove(from + engine::Vec2(-300, 260));  // card above the lift height: out of the hand
  // While the card is out, its now empty group is gone from the text as well. Letting go up there
  // restores both.
  EXPECT_EQ(rack_->spec(), "As,Ks,Qs");
  director_.touchUp(from + engine::Vec2(-300, 260));
  EXPECT_EQ(rack_->spec(), "As,Ks,Qs:7h");
  settle();
  EXPECT_VEC2_NEAR(engine::Vec2(rack_->xForSpot(1, 0), kYShift + 60), card(1, 0)->getPosition(), 0.01f);

  // Lifted, carried left and brought down over the first group.
  const engine::Vec2 again = grip(card(1, 0));
  director_.touchDown(again);
  director_.touchMove(again + engine::Vec2(0, 260));
  // Has to be read after the lift: with one card fewer the row is centred anew, and a position
  // taken earlier would point elsewhere.
  const float target = rack_->xForSpot(0, 1);  // in the rack laid out without the card
  director_.touchMove(engine::Vec2(target, again.y + 260));
  director_.touchMove(engine::Vec2(target, again.y));
  director_.touchUp(engine::Vec2(target, again.y));
  EXPECT_EQ(rack_->spec(), "As,Ks,7h,Qs");
}

TEST_F(TPCardsSeatTest, ACancelledLiftKeepsTheCardInTheHand) {
  deal("As,Ks:7h");
  const engine::Vec2 from = grip(card(1, 0));
  director_.touchDown(from);
  director_.touchMove(from + engine::Vec2(0, 260));
  // A cancelled touch has to put the card back as a release does, or the hand would be one card
  // short.
  director_.touchCancel(from + engine::Vec2(0, 260));
  EXPECT_EQ(rack_->spec(), "As,Ks:7h");
  EXPECT_EQ(rack_->numCards(), 3);
}

TEST_F(TPCardsSeatTest, NoDraggingWhileSelectionIsNotAllowed) {
  deal("As,Ks:7h");
  // The fixture allows selection, so it is turned off here; the switch blocks dragging as well as
  // tapping.
  rack_->setAllowCardsSelection(false);
  const engine::Vec2 from = grip(card(0, 0));
  director_.drag(from, engine::Vec2(rack_->xForSpot(1, 1), from.y), 20);
  director_.tap(from);
  EXPECT_EQ(rack_->spec(), "As,Ks:7h");
  EXPECT_TRUE(reported_.empty());
}

TEST_F(TPCardsSeatTest, RackBuildAndChipCounter) {
  EXPECT_EQ(rack_->getContentSize(), engine::Size(1024, 200));
  EXPECT_EQ(rack_->getAnchorPoint(), engine::Vec2::ANCHOR_BOTTOM_LEFT);
  // Cards have z-orders of index plus 2, so even a group of 13 reaches just 14 and stays below the
  // avatar at 31 and the chip background at 32.
  EXPECT_EQ(rack_->getAvatar()->getLocalZOrder(), 31);
  engine::Rect avatar = rack_->getAvatar()->getBoundingBox();
  EXPECT_VEC2_NEAR(engine::Vec2(5, 5), avatar.origin, 0.01f);
  EXPECT_FALSE(rack_->isNameVisible());
  EXPECT_VEC2_NEAR(engine::Vec2(512, 175), rack_->getCardsCenter(), 0.01f);

  // The rack does not accept the large layout: it logs a failed assertion and makes no background.
  // The inside layout works afterwards, so the refusal leaves the rack usable.
  rack_->setChipsLayout(TPChipsLayout::Large);
  EXPECT_TRUE(logged("assertion failed: setChipsLayout"));
  EXPECT_EQ(rack_->getChipsBackground(), nullptr);
  rack_->setChipsLayout(TPChipsLayout::Inside);
  ASSERT_NE(rack_->getChipsBackground(), nullptr);
  EXPECT_EQ(rack_->getChipsBackground()->getLocalZOrder(), 32);
}

}  // namespace
}  // namespace table_test
