/*
 * Exercises whole tables in a headless scene: seating, bets, shared cards, turns, messages and
 * taps. Calls that act on a player take the server's seat number, while getters for places on the
 * screen take a local one, from 0 at the right to 4 at the bottom; localSeat and actualSeat
 * convert between them by way of the focus. A test creates a table, may set the focus, acts,
 * advances the clock and then checks seats, markers and piles. Because setFocus moves players to
 * other places, a seat pointer fetched before it may stand for someone else afterwards.
 */
#include "table/TPTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "TableViewFixture.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "table/AvatarNodeWithProgress.h"
#include "table/TPCardsSeat.h"
#include "table/TPFocusSeat.h"
#include "table/TPSeat.h"

namespace table_test {
namespace {

class TPTableTest : public TableViewFixture {
 protected:
  // The offset raises the table's contents; the outer seats, for instance, stand that much higher.
  // Several tables may be made in one test, so loops remove theirs before the next.
  TPTable* makeTable(TPTableStyle style, float offset = 0) {
    TPTable* table = TPTable::create(style, offset);
    EXPECT_NE(table, nullptr);
    scene()->addChild(table);
    return table;
  }
  TPTable* teenPatti() {
    if (!table_) table_ = makeTable(TPTableStyle::TeenPatti);
    return table_;
  }
  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
  }
  TPTable* table_ = nullptr;
};

TEST_F(TPTableTest, SeatsTurnSoTheFocusSitsAtTheBottom) {
  TPTable* table = teenPatti();
  EXPECT_EQ(table->localSeat(4), 4);  // before any setFocus
  for (int focus = 0; focus < 5; ++focus) {
    SCOPED_TRACE(focus);
    table->setFocus(focus);
    for (int step = 0; step < 5; ++step) {
      const int actual = (focus + step) % 5;  // clockwise from the bottom: bottom, left, top left, top right, right
      // Local places run against the clock: with focus 2, actual 0 is three steps on, since (2 +
      // 3) % 5 = 0, and so takes place 4 - 3 = 1.
      EXPECT_EQ(table->localSeat(actual), 4 - step);
      EXPECT_EQ(table->actualSeat(4 - step), actual);
    }
  }
  table->setFocus(2);
  const int expected[] = {1, 0, 4, 3, 2};  // actual 0..4
  for (int actual = 0; actual < 5; ++actual) EXPECT_EQ(table->localSeat(actual), expected[actual]);
  // Numbers from outside count round the table like their remainder by 5 (floored).
  const std::pair<int, int> outside[] = {{-1, 2}, {-6, 2}, {5, 1}, {12, 4}, {-2147483647, 3}, {2147483647, 4}};
  for (const auto& [actual, local] : outside) EXPECT_EQ(table->localSeat(actual), local) << actual;
  // A local number outside the table comes back unchanged instead of being wrapped.
  EXPECT_EQ(table->actualSeat(9), 9);
}

TEST_F(TPTableTest, SeatNumbersOutsideTheTableAreLoggedAndIgnored) {
  TPTable* table = teenPatti();
  table->setPot(100);
  for (int bad : {-1, 5, 99}) {
    // Emptied for each number, so a message left by an earlier round cannot satisfy the checks.
    clearLog();
    table->sitPlayer(bad, "Ghost", "guy_1.jpg");
    EXPECT_TRUE(logged("assertion failed: sitPlayer"));
    table->placeBet(bad, 50, 1, true);
    table->cardsVisible(bad, "As,Ks,Qs", true);
    table->startTurn(bad, 10, 0, true);
    table->setFocus(bad);
    table->setDealerPosition(bad);
    table->showChatMessage(bad, "hi", 1);
    EXPECT_TRUE(logged("assertion failed: placeBet"));
    EXPECT_TRUE(logged("assertion failed: setFocus"));
    EXPECT_EQ(table->getSeat(bad), nullptr);
    EXPECT_FALSE(table->isSitting(bad));
    EXPECT_EQ(table->getPlayerName(bad, bad), "");
    EXPECT_EQ(table->getHand(bad), "");
  }
  // A bet accepted by mistake would take one second to reach the pot; two seconds give it time to
  // show up.
  director_.advance(2);
  EXPECT_EQ(table->getPot(), 100);
  EXPECT_EQ(table->getFocus(), 4);
  // Several of the calls above asked for sound, yet a refused call must play none.
  EXPECT_TRUE(effects().empty());
  for (int local = 0; local < 5; ++local) {
    EXPECT_TRUE(table->getSeatAtLocal(local)->isOpen());
    EXPECT_EQ(table->getSeatAtLocal(local)->numCards(), 0);
    EXPECT_FALSE(table->getBetMarker(local)->isVisible());
  }
}

TEST_F(TPTableTest, SeatsSitAroundTheFeltByStyle) {
  struct Case {
    TPTableStyle style;
    bool rack;
    bool otherChips;
    TPChipsLayout bottomChips;
  };
  const Case cases[] = {{TPTableStyle::RummyPoints, true, false, TPChipsLayout::Inside},
                        {TPTableStyle::RummyPool, true, true, TPChipsLayout::Inside},
                        {TPTableStyle::TeenPatti, false, false, TPChipsLayout::Large},
                        {TPTableStyle::Test, false, true, TPChipsLayout::Large}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    const float y = c.rack ? 25 : 0;
    TPTable* table = makeTable(c.style, y);
    // Right, top right, top left, left: mirror images about x 512, at 0.55 and 0.8 of the 768 high
    // window, which gives 422.4 and 614.4.
    const engine::Vec2 others[] = {{932, 422.4f + y}, {712, 614.4f + y}, {312, 614.4f + y}, {92, 422.4f + y}};
    for (int local = 0; local < 4; ++local) {
      TPSeat* seat = table->getSeatAtLocal(local);
      EXPECT_VEC2_NEAR(others[local], seat->getPosition(), 0.01f);
      EXPECT_EQ(seat->getLocalZOrder(), 7);
      // For the outer seats a counter exists or not by style; the bottom seat has one in each case
      // here.
      EXPECT_EQ(seat->getChipsBackground() != nullptr, c.otherChips);
    }
    TPSeat* bottom = table->getSeatAtLocal(4);
    if (c.rack) {
      ASSERT_NE(dynamic_cast<TPCardsSeat*>(bottom), nullptr);
      EXPECT_EQ(bottom->getPosition(), engine::Vec2::ZERO);
    } else {
      ASSERT_NE(dynamic_cast<TPFocusSeat*>(bottom), nullptr);
      const engine::Rect box = bottom->getBoundingBox();
      EXPECT_VEC2_NEAR(engine::Vec2(512, 180), engine::Vec2(box.origin.x + box.size.width / 2, box.origin.y), 0.01f);
    }
    ASSERT_NE(bottom->getChipsBackground(), nullptr);
    EXPECT_TRUE(bottom->isChipsVisible());
    // Bet markers rest beside their seats.
    EXPECT_VEC2_NEAR(others[0] + engine::Vec2(-60, y), table->getBetPosition(0), 0.01f);
    EXPECT_VEC2_NEAR(others[1] + engine::Vec2(-10, -50 + y), table->getBetPosition(1), 0.01f);
    EXPECT_VEC2_NEAR(centreOf(table->getSeatAtLocal(0)) + engine::Vec2(-105, -10 + y),
                     table->getTablePile(0)->getPosition(), 0.01f);
    table->removeFromParent();
  }
}

TEST_F(TPTableTest, BetsReachThePotWhenTheMarkerArrives) {
  TPTable* table = teenPatti();
  table->setFocus(0);
  // Above the 32-bit range, so amounts must stay wide on their way to the pot. One Cr is
  // 10,000,000, hence 300Cr.
  table->placeBet(2, 3'000'000'000LL, 1, true);
  EXPECT_EQ(effects(), std::vector<std::string>{"table/sound/chips_drop.mp3"});
  const int local = table->localSeat(2);
  engine::Sprite* marker = table->getBetMarker(local);
  EXPECT_TRUE(marker->isVisible());
  EXPECT_EQ(marker->getPosition(), table->getBetPosition(local));
  EXPECT_EQ(table->getBetLabel(local)->getString(), "300Cr");
  director_.advance(0.5f);
  EXPECT_EQ(table->getPotLabel()->getString(), "0");
  // A second bet from the same seat restarts its marker; the pot counts both.
  table->placeBet(2, 3'000'000'000LL, 1, false);
  EXPECT_EQ(marker->getPosition(), table->getBetPosition(local));
  director_.advance(0.9f);
  EXPECT_EQ(table->getPotLabel()->getString(), "0");
  EXPECT_FALSE(table->getPotChips()->isVisible());
  director_.advance(0.15f);
  EXPECT_FALSE(marker->isVisible());
  EXPECT_EQ(table->getPot(), 6'000'000'000LL);
  EXPECT_EQ(table->getPotLabel()->getString(), "600Cr");
  EXPECT_TRUE(table->getPotChips()->isVisible());
  EXPECT_VEC2_NEAR(table->getPotChips()->getPosition(), marker->getPosition(), 0.01f);
  const engine::Rect label = table->getPotLabel()->getBoundingBox();
  EXPECT_NEAR(label.origin.x + label.size.width, table->getPotBox()->getContentSize().width - 20, 0.01f);
  EXPECT_NEAR(label.origin.y + label.size.height / 2, table->getPotBox()->getContentSize().height / 2, 0.01f);

  // The pot is reduced at once, while the marker still has to travel from the box to the seat.
  // With focus 0, seat 3 is local place 4 - 3 = 1.
  table->winPot(3, 6'000'000'000LL, true);
  EXPECT_EQ(table->getPot(), 0);
  EXPECT_EQ(table->getPotLabel()->getString(), "0");
  EXPECT_TRUE(table->getPotChips()->isVisible());  // a zero pot leaves the chips as they were
  EXPECT_EQ(effectCount("table/sound/chips_allin.mp3"), 1);
  engine::Sprite* winner = table->getBetMarker(table->localSeat(3));
  EXPECT_EQ(winner->getPosition(), table->getPotBox()->getPosition());
  director_.advance(1.01f);
  EXPECT_EQ(winner->getPosition(), table->getBetPosition(table->localSeat(3)));
  EXPECT_FALSE(winner->isVisible());

  table->setPot(-5);
  EXPECT_EQ(table->getPot(), 0);
}

// The pot's chips picture stands at the box's left, its amount at the right: they never overlap.
TEST_F(TPTableTest, ThePotAmountStaysClearOfItsChips) {
  TPTable* table = teenPatti();
  for (long amount : {300L, 999L, 1500L, 99'999L, 25'500'000L}) {
    table->setPot(amount);
    SCOPED_TRACE(table->getPotLabel()->getString());
    const engine::Rect chips = table->getPotChips()->getBoundingBox();
    engine::Label* label = table->getPotLabel();
    // The label lives in the box but the chips lie on the table, so the label's lower left corner
    // is carried through world space to compare.
    const engine::Vec2 left = table->convertToNodeSpace(label->convertToWorldSpace(engine::Vec2::ZERO));
    EXPECT_GE(left.x, chips.getMaxX());
    EXPECT_LE(label->getBoundingBox().getMaxX(), table->getPotBox()->getContentSize().width);
  }
}

// The pot label is shifted by the table's offset inside its box, which is shifted too.
TEST_F(TPTableTest, ThePotLabelTakesTheTablesVerticalOffset) {
  TPTable* table = makeTable(TPTableStyle::RummyPoints, 25);
  table->setPot(1500);
  const engine::Node* label = table->getPotLabel();
  EXPECT_VEC2_NEAR(label->getPosition(),
                   engine::Vec2(table->getPotBox()->getContentSize().width - 20,
                                table->getPotBox()->getContentSize().height / 2 + 25),
                   0.01f);
}

TEST_F(TPTableTest, SharedCardsInPerspectiveAndTheirTaps) {
  TPTable* table = teenPatti();
  table->setNumCommonCards(2);
  // Slots stand 110 apart at 0.57 of the window height: 0.57 * 768 = 437.76.
  EXPECT_VEC2_NEAR(engine::Vec2(492, 437.76f), table->getCommonSlot(0), 0.01f);
  EXPECT_VEC2_NEAR(engine::Vec2(602, 437.76f), table->getCommonSlot(1), 0.01f);
  EXPECT_EQ(table->getCommonPerspective(0), 2);
  EXPECT_EQ(table->getCommonPerspective(1), 3);
  auto* frames = engine::SpriteFrameCache::getInstance();

  table->showCommonCard(0, "");
  EXPECT_EQ(table->getCommonCard(0)->getSpriteFrame(), frames->getSpriteFrameByName("pers_card_back_2.png"));
  table->showCommonCard(1, "Ks");
  engine::Sprite* front = table->getCommonCard(1);
  EXPECT_EQ(front->getSpriteFrame(), frames->getSpriteFrameByName("pers_card_front_3.png"));
  EXPECT_EQ(front->getLocalZOrder(), 5);
  EXPECT_EQ(table->getCommonText(1), "Ks");
  ASSERT_EQ(front->getChildrenCount(), 2u);
  // The suit is added first and the rank second; the casts by index rely on this order.
  auto* suit = static_cast<engine::Sprite*>(front->getChildren().at(0));
  auto* rank = static_cast<engine::Sprite*>(front->getChildren().at(1));
  EXPECT_EQ(suit->getSpriteFrame(), frames->getSpriteFrameByName("pers_spade_3.png"));
  EXPECT_EQ(rank->getSpriteFrame(), frames->getSpriteFrameByName("pers_label_3_K.png"));
  EXPECT_EQ(rank->getColor(), engine::Color3B::BLACK);
  const engine::Rect s = suit->getBoundingBox();
  EXPECT_VEC2_NEAR(engine::Vec2(front->getContentSize().width - 10, 10),
                   engine::Vec2(s.origin.x + s.size.width, s.origin.y), 0.01f);
  const engine::Rect r = rank->getBoundingBox();
  EXPECT_VEC2_NEAR(engine::Vec2(9, front->getContentSize().height - 5),
                   engine::Vec2(r.origin.x, r.origin.y + r.size.height), 0.01f);

  table->showCommonCard(2, "As");  // only two slots
  EXPECT_TRUE(logged("assertion failed: showCommonCard"));
  EXPECT_EQ(table->getCommonCard(2), nullptr);

  std::vector<int> tapped;
  director_.tap(table->getCommonSlot(1));  // no callback: the touch is not taken
  table->commonCardClickedCallback = [&](int slot) { tapped.push_back(slot); };
  director_.tap(table->getCommonSlot(1));
  director_.tap(table->getCommonSlot(0));
  director_.tap(engine::Vec2(100, 100));
  EXPECT_EQ(tapped, (std::vector<int>{1, 0}));
  table->hideCommonCard(0);
  // Tapped 30 left of the slot's middle, away from slot 1, which is still shown and would answer.
  director_.tap(table->getCommonSlot(0) + engine::Vec2(-30, 0));
  EXPECT_EQ(tapped, (std::vector<int>{1, 0}));
}

TEST_F(TPTableTest, JokerSideCardPeeksFromUnderTheDeck) {
  // These pictures come from a second resource folder, so its path must be added before the frames
  // can be loaded, and the frames before the joker is shown.
  auto* files = engine::FileUtils::getInstance();
  files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("rummy/sprites.plist"));
  TPTable* table = makeTable(TPTableStyle::RummyPoints, 25);
  table->setNumCommonCards(2);

  // The wild card Zz leaves the table without a joker node.
  table->showJoker("Zz");
  EXPECT_EQ(table->getJoker(), nullptr);
  table->showJoker("7c");
  ASSERT_NE(table->getJoker(), nullptr);
  EXPECT_VEC2_NEAR(engine::Vec2(512, 384), table->getJoker()->getPosition(), 0.01f);
  // One below the shared cards' 5, so the deck covers it.
  EXPECT_EQ(table->getJoker()->getLocalZOrder(), 4);
  auto* rank = static_cast<engine::Sprite*>(table->getJoker()->getChildren().at(0));
  EXPECT_FLOAT_EQ(rank->getRotation(), -90);
  EXPECT_FLOAT_EQ(rank->getScale(), 1.2f);
  EXPECT_EQ(rank->getColor(), engine::Color3B::BLACK);

  // The deck's card goes up first, so that the second joker is placed by it: bottoms level, and
  // the joker's right edge 20 inside the deck's.
  table->showCommonCard(0, "");
  table->showJoker("Qh");
  const engine::Rect deck = table->getCommonCard(0)->getBoundingBox();
  const engine::Rect side = table->getJoker()->getBoundingBox();
  EXPECT_VEC2_NEAR(engine::Vec2(deck.origin.x + deck.size.width - 20, deck.origin.y),
                   engine::Vec2(side.origin.x + side.size.width, side.origin.y), 0.01f);
  table->hideJoker();
  EXPECT_EQ(table->getJoker(), nullptr);
}

TEST_F(TPTableTest, FocusChangeCarriesPlayersHandsMessagesAndRunningTurns) {
  TPTable* table = teenPatti();
  // At the starting focus 4, seat 1 is at place 2 and seat 3 at place 0. Focus 1 brings them to 4
  // and 2, so Ravi moves into the place Asha leaves: her state must be read before his is written
  // there.
  table->sitPlayer(1, "Asha", "guy_1.jpg");
  table->sitPlayer(3, "Ravi", "guy_2.jpg");
  table->cardsVisible(1, "As,Kd,Th", false);
  table->cardsOnTable(3);
  // Lasting (-1), as a timed message is not remembered and could not be read back after the move.
  table->playerMessage(3, "PACKED", -1);
  table->setPlayerOpacity(3, 150);
  table->startTurn(1, 20, 0, false);
  director_.advance(5);

  table->setFocus(1);
  TPSeat* bottom = table->getSeatAtLocal(4);
  EXPECT_EQ(table->getSeat(1), bottom);
  EXPECT_EQ(bottom->getPlayerName(), "Asha");
  EXPECT_EQ(bottom->spec(), "As,Kd,Th");
  EXPECT_TRUE(bottom->isCardsOpen());
  EXPECT_EQ(bottom->getCardStyle(), TPCardStyle::Big);
  // A frame of no length lets the scene update while the clock stands still.
  director_.step(0);
  // The turn goes on from its fifth second instead of starting again with the full 20.
  EXPECT_NEAR(bottom->getTurnStart(), 5, 0.05f);
  EXPECT_FLOAT_EQ(bottom->getTurnDuration(), 20);

  TPSeat* ravi = table->getSeat(3);
  EXPECT_EQ(table->localSeat(3), 2);
  EXPECT_EQ(ravi->getPlayerName(), "Ravi");
  EXPECT_EQ(ravi->getMessage(), "PACKED");
  EXPECT_EQ(ravi->getOpacity(), 150);
  // The pile follows its player to place 2; Asha has cards in hand, so her place shows none.
  EXPECT_TRUE(table->getTablePile(2)->isVisible());
  EXPECT_FALSE(table->getTablePile(table->localSeat(1))->isVisible());
  EXPECT_TRUE(table->getSeatAtLocal(table->localSeat(4))->isOpen());  // the old bottom seat was empty
  // The second number is the viewer's seat: a player sees "You" for their own, but an empty seat
  // gives an empty name even when it is the viewer's.
  EXPECT_EQ(table->getPlayerName(1, 1), "You");
  EXPECT_EQ(table->getPlayerName(3, 1), "Ravi");
  EXPECT_EQ(table->getPlayerName(0, 0), "");
}

TEST_F(TPTableTest, TurnsPulseOtherSeatsAndSoundTheirTicks) {
  TPTable* table = teenPatti();
  table->sitPlayer(0, "Asha", "guy_1.jpg");
  table->sitPlayer(4, "Me", "guy_2.jpg");
  table->startTurn(0, 15, 0, true);
  TPSeat* other = table->getSeat(0);
  EXPECT_EQ(effects(), std::vector<std::string>{"table/sound/turn.mp3"});
  director_.advance(0.5f);
  // One beat lasts a second, growing to 1.1 and back, and there are two beats: the checks fall at
  // 0.5, 1, 1.5 and 2.1 seconds.
  EXPECT_NEAR(other->getScale(), 1.1f, 0.001f);
  director_.advance(0.5f);
  EXPECT_NEAR(other->getScale(), 1.0f, 0.001f);
  director_.advance(0.5f);
  EXPECT_NEAR(other->getScale(), 1.1f, 0.001f);
  director_.advance(0.6f);
  EXPECT_FLOAT_EQ(other->getScale(), 1.0f);
  director_.advance(4);  // 6.1 s in: the ticks start at 5 s
  EXPECT_EQ(effectCount("table/sound/tick.mp3"), 2);
  table->endAllTurns();
  director_.advance(5);
  EXPECT_EQ(effectCount("table/sound/tick.mp3"), 2);

  // A turn that starts again restarts the pulse instead of stacking a second one.
  table->startTurn(0, 15, 0, false);
  director_.advance(0.25f);
  table->startTurn(0, 15, 0, false);
  EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
  director_.advance(2.01f);
  EXPECT_FLOAT_EQ(other->getScale(), 1.0f);

  table->startTurn(4, 15, 0, false);
  director_.advance(0.5f);
  EXPECT_FLOAT_EQ(table->getSeat(4)->getScale(), 1.0f);
  EXPECT_EQ(table->getSeat(4)->getAvatar()->getTickSound(), "");
}

TEST_F(TPTableTest, ChatBubblesOpenTowardsTheMiddle) {
  struct Case {
    TPTableStyle style;
    int local;
    bool left;
  };
  // Places 0 and 1 are on the right and open left, 2 and 3 the other way. The bottom place depends
  // on the style: left for teen patti, right for the rummy table tried here.
  const Case cases[] = {{TPTableStyle::TeenPatti, 0, true},  {TPTableStyle::TeenPatti, 1, true},
                        {TPTableStyle::TeenPatti, 2, false}, {TPTableStyle::TeenPatti, 3, false},
                        {TPTableStyle::TeenPatti, 4, true},  {TPTableStyle::RummyPool, 4, false},
                        {TPTableStyle::RummyPoints, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    // A new table per case, because a seat's bubble keeps the side of its first use.
    TPTable* table = makeTable(c.style);
    table->showChatMessage(table->actualSeat(c.local), "Good luck", 2);
    engine::Sprite* bubble = table->getSeatAtLocal(c.local)->getChatBubble();
    ASSERT_NE(bubble, nullptr);
    // An anchor right of the bubble's middle means that the bubble spreads to the left.
    EXPECT_EQ(bubble->getAnchorPoint().x < 0.5f, !c.left);
    table->removeFromParent();
  }
}

TEST_F(TPTableTest, RummyDrawsIntoTheRackAndDiscardsToASlot) {
  TPTable* table = makeTable(TPTableStyle::RummyPoints, 25);
  table->setNumCommonCards(2);
  table->sitPlayer(4, "Me", "guy_1.jpg");
  table->cardsVisible(4, "As,Ks:7h", false);
  director_.advance(0.5f);
  table->drawCard(4, 1, "9d", true);
  EXPECT_EQ(effectCount("table/sound/card_draw.mp3"), 1);
  EXPECT_EQ(table->getHand(4), "As,Ks,9d:7h");
  director_.advance(1);
  TPSeat* rack = table->getSeat(4);
  TPCard* drawn = rack->getGroups()[0][2].get();
  EXPECT_TRUE(drawn->isOpen());
  EXPECT_FLOAT_EQ(drawn->getScale(), 1);

  table->drawCard(4, 2, "9d", false);  // no third slot
  EXPECT_TRUE(logged("assertion failed: drawCard"));
  EXPECT_EQ(rack->numCards(), 4);

  rack->getGroups()[1][0]->setSelected(true);
  engine::RefPtr<TPCard> discarded(rack->getGroups()[1][0].get());
  table->discardSelectedCard(4, 1, true);
  // 7h was alone in its group, so the group goes with it and no colon is left.
  EXPECT_EQ(table->getHand(4), "As,Ks,9d");
  director_.advance(1.01f);
  EXPECT_EQ(discarded->getParent(), nullptr);
  // The card still holds rack coordinates after leaving the rack, so the rack converts its
  // position for the comparison.
  EXPECT_VEC2_NEAR(table->getCommonSlot(1), rack->convertToWorldSpace(discarded->getPosition()), 0.01f);
  EXPECT_NEAR(discarded->getScale(), 109.0f / 180, 0.001f);
  table->discardAnyCard(4, 0, false);
  EXPECT_EQ(rack->numCards(), 2);
}

TEST_F(TPTableTest, TableMessagesSlideAndFade) {
  TPTable* table = teenPatti();
  engine::Sprite* box = table->getMessageBox();
  EXPECT_EQ(box->getPosition(), table->getMessageHiddenPoint());
  const engine::Rect hidden = box->getBoundingBox();
  EXPECT_NEAR(hidden.origin.y, 768 + 20, 0.01f);
  // Slides in for one second, stays two and slides out for one: shown at 1 and 3 seconds, hidden
  // again at 4.01.
  table->tableMessageTop("Waiting for players", 2);
  EXPECT_EQ(table->getMessageLabel()->getString(), "Waiting for players");
  director_.advance(1);
  EXPECT_EQ(box->getPosition(), table->getMessageShownPoint());
  EXPECT_NEAR(box->getBoundingBox().origin.y + box->getContentSize().height, 768 + 20, 0.01f);
  // The box hangs 20 above the window's top, yet its whole text is in sight.
  engine::Label* text = table->getMessageLabel();
  const engine::Rect shownText = text->getBoundingBox();
  // The text's box is measured inside the message box, so the box's own origin is added to get a
  // height in the window.
  EXPECT_LE(box->getBoundingBox().origin.y + shownText.getMaxY(), 768) << "the message is cut at the top";
  EXPECT_GE(shownText.origin.y, 0);
  director_.advance(2.0f);
  EXPECT_EQ(box->getPosition(), table->getMessageShownPoint());
  director_.advance(1.01f);
  EXPECT_EQ(box->getPosition(), table->getMessageHiddenPoint());

  table->tableMessageTop("Stays", -1);
  director_.advance(10);
  EXPECT_EQ(box->getPosition(), table->getMessageShownPoint());

  engine::Label* bottom = table->getBottomMessage();
  // The one second asked for does not include the fades: the text is still at full strength at 1.5
  // and gone by 2.01.
  table->tableMessageBottom("Round starts", 1);
  EXPECT_TRUE(bottom->isVisible());
  director_.advance(1.5f);
  EXPECT_EQ(bottom->getOpacity(), 255);
  director_.advance(0.51f);
  EXPECT_FALSE(bottom->isVisible());

  // "Stays" is still up here, so the clear has both messages to take away.
  table->tableMessageBottom("Your turn", 0);
  table->clearTableMessage();
  director_.advance(0.51f);
  EXPECT_FALSE(bottom->isVisible());
  EXPECT_EQ(box->getPosition(), table->getMessageHiddenPoint());
}

TEST_F(TPTableTest, CardTapsAndSelectionsReportTheServerSeat) {
  TPTable* table = teenPatti();
  std::vector<int> clicked;
  table->cardsClickedCallback = [&](int seat) { clicked.push_back(seat); };
  // With focus 2, seat 2 is at place 4 and seat 0 at place 1, so a callback that gave places
  // instead of server numbers would report 4 and 1.
  table->setFocus(2);
  table->sitPlayer(2, "Me", "guy_1.jpg");
  table->sitPlayer(0, "Asha", "guy_4.jpg");
  table->cardsInHand(2, 3);
  table->cardsInHand(0, 3);
  table->setAllowClicksOnCards(2, true);
  table->setAllowClicksOnCards(0, true);
  director_.advance(0.5f);
  for (int seat : {2, 0}) {
    TPCard* card = table->getSeat(seat)->getGroups()[0][1].get();
    director_.tap(
        card->convertToWorldSpace(engine::Vec2(card->getContentSize().width / 2, card->getContentSize().height / 2)));
  }
  EXPECT_EQ(clicked, (std::vector<int>{2, 0}));

  TPTable* rummy = makeTable(TPTableStyle::RummyPool, 25);
  std::vector<std::pair<int, int>> selected;
  rummy->cardsSelectedCallback = [&](int seat, int count) { selected.emplace_back(seat, count); };
  rummy->setFocus(3);
  rummy->cardsVisible(3, "As,Ks:7h", false);
  rummy->setAllowCardsSelection(3, true);
  director_.advance(0.5f);
  TPCard* card = rummy->getSeat(3)->getGroups()[1][0].get();
  // The rack starts at the table's origin, so the card's position can be tapped without
  // conversion; 90 up puts the tap on the card's picture.
  director_.tap(card->getPosition() + engine::Vec2(0, 90));
  EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{3, 1}}));
}

// Uses its own director instead of the fixture because the window has another size, so it has to
// load the frames itself before it creates a table.
TEST(TPTableWideWindowTest, StretchesTheFeltEdgesToAWiderWindow) {
  engine::testing::HeadlessDirector director(engine::Size(1600, 768));
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("table/items.plist"));
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu/items.plist"));
  engine::Scene* scene = director.runEmptyScene();
  TPTable* table = TPTable::create(TPTableStyle::TeenPatti, 0);
  ASSERT_NE(table, nullptr);
  scene->addChild(table);
  std::vector<engine::Rect> strips;
  for (engine::Node* child : table->getChildren()) {
    if (child->getLocalZOrder() == -1) strips.push_back(child->getBoundingBox());
  }
  ASSERT_EQ(strips.size(), 2u);
  // Half of the extra width plus 100: 288 + 100 = 388.
  const float stretched = (1600 - 1024) / 2.0f + 100;
  for (const engine::Rect& strip : strips) {
    EXPECT_NEAR(strip.size.width, stretched, 0.01f);
    EXPECT_NEAR(strip.origin.y, 0, 0.01f);
  }
  // Smallest and largest are taken so that the order of the children does not matter.
  EXPECT_NEAR(std::min(strips[0].origin.x, strips[1].origin.x), 0, 0.01f);
  EXPECT_NEAR(std::max(strips[0].origin.x, strips[1].origin.x) + stretched, 1600, 0.01f);
  // The layout stays centred: 932 in the normal window plus 288 gives 1220.
  EXPECT_VEC2_NEAR(engine::Vec2(1220, 422.4f), table->getSeatAtLocal(0)->getPosition(), 0.01f);
}

TEST_F(TPTableTest, DealerMarkerSlidesBesideTheSeatsPile) {
  TPTable* table = teenPatti();
  table->setDealerPosition(0);
  director_.advance(0.5f);
  // Focus is still 4, so seat 0 is one step on: 4 - 1 = 3, on the left.
  const int local = table->localSeat(0);
  EXPECT_EQ(local, 3);
  EXPECT_VEC2_NEAR(table->getTablePile(3)->getPosition() + engine::Vec2(-10, 40),
                   table->getDealerMarker()->getPosition(), 0.01f);
  EXPECT_FALSE(table->getDealerMarker()->isVisible());
  EXPECT_EQ(table->getDealerPosition(), 0);
  table->setFocus(1);  // actual 0 is now on the right
  table->setDealerPosition(0);
  director_.advance(0.5f);
  // On the right side the marker lies below and right of the pile; on the left it lay above and
  // left.
  EXPECT_VEC2_NEAR(table->getTablePile(0)->getPosition() + engine::Vec2(10, -45),
                   table->getDealerMarker()->getPosition(), 0.01f);
}

}  // namespace
}  // namespace table_test
