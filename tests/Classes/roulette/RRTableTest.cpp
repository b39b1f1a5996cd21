/*
 * Checks the roulette table as a whole: the chip selector feeding the board, the sliding
 * container, the wheel with its strip of results, the seats and the amount panels. Control enters
 * through taps and drags at world positions or through the table's own methods, and comes out
 * through callbacks that the fixture counts or records. Betting has to be opened before the board
 * accepts chips. Movement is checked by advancing the director's clock to moments just before and
 * just after an animation should end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RouletteFixture.h"
#include "engine/actions/Action.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "roulette/RRBetButtons.h"
#include "roulette/RRBoard.h"
#include "roulette/RRLabel.h"
#include "roulette/RRResults.h"
#include "roulette/RRTable.h"
#include "roulette/RRWheel.h"
#include "table/TPSeat.h"

namespace roulette_test {
namespace {

using engine::Vec2;
constexpr auto kAmerican = com::quorvinlabs::ROULETTE_AMERICAN;
constexpr auto kEuropean = com::quorvinlabs::ROULETTE_EUROPEAN;

// The bounding box is in the parent's coordinates, so it is converted through the parent to the
// world point that tap() takes. A node without a parent is taken to be in world coordinates
// already.
Vec2 centre(const engine::Node* node) {
  const engine::Rect box = node->getBoundingBox();
  const Vec2 local(box.getMidX(), box.getMidY());
  return node->getParent() ? node->getParent()->convertToWorldSpace(local) : local;
}

class RRTableTest : public RouletteFixture {
 protected:
  // The frame size goes to the base fixture before any table exists, because the layout depends on
  // it; a derived fixture passes another size to get another layout.
  explicit RRTableTest(const engine::Size& framePixels = engine::Size(1024, 768)) : RouletteFixture(framePixels) {}
  RRTable* makeTable(RouletteGametype type = kEuropean) {
    RRTable* table = RRTable::create(type);
    EXPECT_NE(table, nullptr);
    scene()->addChild(table);
    // Grants every request, so these tests see the table's normal path; refusals are the board
    // tests' concern.
    table->onChipsRequest = [this](int64_t amount) {
      chips.push_back(amount);
      return true;
    };
    table->onBetChanged = [this](int spot, int64_t amount) { changes.emplace_back(spot, amount); };
    table->onBetCleared = [this] { ++cleared; };
    table->onBetRepeat = [this] { ++repeated; };
    table->onBetDone = [this] { ++done; };
    return table;
  }
  // Both calls are needed by tests that tap: the first lets bets be placed, the second shows the
  // buttons, which ignore touches while hidden.
  void openBetting(RRTable* table) {
    table->setAllowPlacingBets(true);
    table->setButtonsVisible(true);
  }

  std::vector<int64_t> chips;
  std::vector<std::pair<int, int64_t>> changes;
  int cleared = 0, repeated = 0, done = 0;
};

TEST_F(RRTableTest, ChipValuesFollowTheMinimumBetAndFeedTheBoard) {
  RRTable* table = makeTable();
  RRBetButtons* selector = table->getSelector();
  EXPECT_EQ(table->getBoard()->getUserBetAmount(), 0);  // closed after init
  table->setMinBet(100);
  EXPECT_EQ(table->getMinBet(), 100);
  const char* texts[] = {"100", "200", "500", "1K"};
  // The four chips are 1, 2, 5 and 10 times the minimum bet.
  const int64_t values[] = {100, 200, 500, 1000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(selector->getBet(i), values[i]);
    EXPECT_EQ(selector->getChipLabel(i)->getString(), texts[i]);
    const engine::Size label = selector->getChipLabel(i)->getContentSize();
    EXPECT_LE(label.width * selector->getChipLabel(i)->getScale(), 60.01f) << texts[i];
  }
  // The new minimum changes the selector's chips but does not open the board, whose chip stays 0
  // until betting is allowed.
  EXPECT_EQ(table->getBoard()->getUserBetAmount(), 0);

  openBetting(table);
  EXPECT_EQ(table->getBoard()->getUserBetAmount(), 100);
  director_.tap(centre(selector->getChip(2)));
  EXPECT_EQ(selector->getSelectedIndex(), 2);
  EXPECT_EQ(table->getBoard()->getUserBetAmount(), 500);
  EXPECT_VEC2_NEAR(selector->getChip(2)->getPosition(), selector->getSelectionGlow()->getPosition(), 0.01f);
  // A new minimum while betting is open: the board places the new value of the selected chip.
  table->setMinBet(1000);
  // Chip 2 is still selected and stands for five times the minimum, hence 5 x 1000. The click is
  // heard once, for the tap; changing the minimum is silent.
  EXPECT_EQ(table->getBoard()->getUserBetAmount(), 5000);
  EXPECT_EQ(effectCount("sound/click_soft.mp3"), 1);
}

TEST_F(RRTableTest, ClearAndRepeatActOnlyWhenLitAndDoneOnlyWhileBetting) {
  RRTable* table = makeTable();
  RRBetButtons* selector = table->getSelector();
  openBetting(table);
  selector->setClearEnabled(false);
  selector->setRepeatEnabled(true);
  // The first tap hits an unlit button and must do nothing; the second hits a lit one.
  director_.tap(centre(selector->getClearButton()));
  director_.tap(centre(selector->getRepeatButton()));
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(repeated, 1);
  selector->setClearEnabled(true);
  director_.tap(centre(selector->getClearButton()));
  EXPECT_EQ(cleared, 1);
  EXPECT_FALSE(selector->getPressGlow()->isVisible());

  director_.tap(centre(table->getDoneButton()));
  EXPECT_EQ(done, 1);
  table->setAllowPlacingBets(false);
  // The button is still in its place here, so it is the closed betting that stops the callback and
  // not a missing target.
  director_.tap(centre(table->getDoneButton()));
  EXPECT_EQ(done, 1);
  // Hidden buttons take no touch.
  table->setButtonsVisible(false);
  director_.tap(centre(selector->getClearButton()));
  EXPECT_EQ(cleared, 1);
}

TEST_F(RRTableTest, ADragMakesTheSelectorGiveWayToTheRemoveBox) {
  RRTable* table = makeTable();
  table->setMinBet(10);
  openBetting(table);
  table->focusOnBoard();
  // Lets the slide to the board finish. The world positions below are worked out once, and would
  // be wrong for the later touches if the container were still moving.
  director_.advance(1.1f);
  RRBoard* board = table->getBoard();
  const Vec2 from = board->convertToWorldSpace(board->getSpot(17)->getOrigin());
  const Vec2 to = board->convertToWorldSpace(board->getSpot(20)->getOrigin());
  director_.touchDown(from);
  // Touch down merely disables the selector; it disappears with the first move, when the remove
  // box is needed in its place.
  EXPECT_FALSE(table->getSelector()->isEnabled());
  director_.touchMove(to);
  EXPECT_FALSE(table->getSelector()->isVisible());
  director_.touchUp(to);
  EXPECT_TRUE(table->getSelector()->isVisible());
  EXPECT_TRUE(table->getSelector()->isEnabled());
  // The minimum of 10 is also the value of the first chip, which is paid for once although it ends
  // on another spot.
  EXPECT_EQ(chips, (std::vector<int64_t>{10}));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int64_t>>{{20, 10}, {17, 0}}));
  EXPECT_EQ(table->getTotalPlacedBet(), 10);
  table->updateTotalBet();
  EXPECT_EQ(table->getTotalBetPanel()->getAmountLabel()->getString(), "10");
}

TEST_F(RRTableTest, TheContainerSlidesBetweenBoardAndWheel) {
  RRTable* table = makeTable();
  const float window = 1024;
  table->focusOnBoard();
  director_.advance(1.0f);
  // The board's box is in container coordinates, so the container's x is added to reach the
  // window; 20 is the margin left at the right edge.
  EXPECT_NEAR(table->getBoard()->getBoundingBox().getMaxX() + table->getContainer()->getPositionX() + 20, window, 0.01f);
  EXPECT_NEAR(table->getBackground()->getBoundingBox().getMaxX(), window, 0.5f);
  table->focusOnWheel();
  director_.advance(0.5f);
  // Halfway through the one-second slide the container is still left of 0, its position for the
  // wheel. It rests at a negative x when the board is shown.
  EXPECT_LT(table->getContainer()->getPositionX(), 0);
  director_.advance(0.5f);
  EXPECT_NEAR(table->getContainer()->getPositionX(), 0, 0.001f);
  EXPECT_NEAR(table->getBackground()->getBoundingBox().getMinX(), 0, 0.5f);
  // The strip stands between the wheel and the board, its bottom on the board's.
  EXPECT_NEAR(table->getResults()->getBoundingBox().getMinY(), table->getBoard()->getBoundingBox().getMinY(), 0.01f);
  EXPECT_NEAR(table->getBoard()->getBoundingBox().getMinY(), 135, 0.01f);
}

TEST_F(RRTableTest, SpinShowsTheNumberWhenTheWheelStops) {
  RRTable* table = makeTable(kAmerican);
  table->addResult(5);
  table->spin(37, 4);
  EXPECT_EQ(table->getResults()->getLabels().size(), 1u);
  // Starting a spin stops the blinking of the previous result, while its label stays in the strip.
  EXPECT_EQ(table->getResults()->getLabels()[0]->getNumberOfRunningActions(), 0u);
  director_.advance(3.9f);
  // At 3.9 s of 4 the strip must still hold back the number, even though the ball drops earlier,
  // at four fifths of the spin, which is 3.2 s.
  EXPECT_EQ(table->getResults()->getLabels().size(), 1u);
  director_.advance(0.2f);
  ASSERT_EQ(table->getResults()->getLabels().size(), 2u);
  EXPECT_EQ(table->getResults()->getLabels()[1]->getString(), "00");
  // A pentagon is three triangles of three vertices.
  EXPECT_EQ(table->getBoard()->getHighlightLayer()->getTriangles().size(), 9u);  // the 00 pentagon
  EXPECT_TRUE(table->getWheel()->isDropped());
}

TEST_F(RRTableTest, ResultsStripKeepsTheNewestTwelveAndTheLastBlinks) {
  RRTable* table = makeTable(kAmerican);
  RRResults* strip = table->getResults();
  EXPECT_EQ(strip->getCapacity(), 12);
  // Thirteen results go in, 1 to 12 and then 37, which reads "00". The strip holds twelve, so the
  // 1 falls out and the 2 becomes the oldest.
  for (int n = 1; n <= 13; ++n) strip->addNumber(n == 13 ? 37 : n);
  ASSERT_EQ(strip->getLabels().size(), 12u);
  EXPECT_EQ(strip->getLabels().front()->getString(), "2");
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(strip->getLabels()[i]->getNumberOfRunningActions(), i == 11 ? 1u : 0u) << i;
    const engine::Rect box = strip->getLabels()[i]->getBoundingBox();
    // Labels hang from the top of a strip 500 high, 40 apart with a gap of 10: the oldest has its
    // top at 490 and the newest at 50.
    EXPECT_NEAR(box.getMaxY(), 500 - (i * 40.0f + 10), 0.01f) << i;
  }
  engine::Label* doubleZero = strip->getLabels().back();
  EXPECT_EQ(doubleZero->getString(), "00");
  EXPECT_EQ(doubleZero->getColor(), engine::Color3B(0, 255, 0));
  EXPECT_NEAR(doubleZero->getBoundingBox().getMidX(), 45, 0.01f);
  engine::Label* two = strip->getLabels()[0];  // black: the right column
  EXPECT_NEAR(two->getBoundingBox().getMinX(), 37, 0.01f);
  engine::Label* three = strip->getLabels()[1];  // red: the left column
  EXPECT_NEAR(three->getBoundingBox().getMinX(), 12, 0.01f);
  EXPECT_NE(three->getColor(), two->getColor());
  strip->stopBlinking();
  EXPECT_EQ(doubleZero->getNumberOfRunningActions(), 0u);
  // Blinking could be stopped in its dark phase, so stopping has to show the label again.
  EXPECT_TRUE(doubleZero->isVisible());
}

TEST_F(RRTableTest, FocusSeatTurnsTheSeatsAndKeepsTheirMessages) {
  RRTable* table = makeTable();
  table->sitPlayer(1, "Asha", "guy_4.jpg");
  table->setChips(1, 5000);
  table->sitPlayer(3, "Me", "guy_1.jpg");
  table->playerMessage(1, "WINNER", -1, engine::Color3B(255, 255, 0));
  table->sitPlayer(7, "Nobody", "guy_2.jpg");  // not a seat
  table->setFocusSeat(3);
  EXPECT_EQ(table->localSeat(3), 0);
  // Seats are turned so that the focus becomes 0. Seat 1 lies two places before seat 3, which
  // wraps round to 3 when five seats go round.
  EXPECT_EQ(table->localSeat(1), 3);
  EXPECT_EQ(table->getSeatView(0)->getPlayerName(), "Me");
  EXPECT_EQ(table->getSeatView(3)->getPlayerName(), "Asha");
  EXPECT_EQ(table->getSeatView(3)->getChips(), 5000);
  EXPECT_EQ(table->getSeatView(3)->getMessage(), "WINNER");
  EXPECT_EQ(table->getSeatView(3)->getOpacity(), 255);
  EXPECT_TRUE(table->getSeatView(1)->isOpen());
  EXPECT_EQ(table->getSeatView(1)->getOpacity(), 155);
  // isSitting() and leave() take the table's seat number, whereas getSeatView() takes the turned
  // one: leaving seat 1 empties view 3.
  EXPECT_TRUE(table->isSitting(1));
  EXPECT_FALSE(table->isSitting(0));
  table->leave(1);
  EXPECT_TRUE(table->getSeatView(3)->isOpen());
  EXPECT_TRUE(logged("setFocusSeat 3"));
  EXPECT_TRUE(logged("RRTable ls=3"));
}

TEST_F(RRTableTest, PanelsCountToTheirAmounts) {
  RRTable* table = makeTable();
  RRLabel* win = table->getTotalWinPanel();
  // A negative time sets the amount without counting, as 0 does further down.
  table->setTotalWinningAmount(1000, -1);
  EXPECT_EQ(win->getAmountLabel()->getString(), "1K");
  table->setTotalWinningAmount(0, 0.5f);
  director_.advance(0.5f);
  EXPECT_TRUE(win->isCounting());
  // The count starts slowly, by the square of the time: 1000 - 1000 x 0.5 x 0.5 = 750. It still
  // runs at 0.95 s and has ended by 1.05 s. Below 1000 the text has no K, so the parsed number is
  // the amount itself.
  EXPECT_NEAR(std::stod(win->getAmountLabel()->getString()), 750, 10);  // a quarter of the way at half time
  director_.advance(0.45f);
  EXPECT_TRUE(win->isCounting());
  director_.advance(0.1f);
  EXPECT_FALSE(win->isCounting());
  EXPECT_EQ(win->getAmountLabel()->getString(), "0");
  table->setTotalWinningAmount(3600, 0);  // no time: at once
  EXPECT_EQ(win->getAmountLabel()->getString(), "3.6K");
  EXPECT_FALSE(win->isCounting());
}

// 5:4 leaves no room for the selector between the player's seat and TOTAL BET.
class RRNarrowTableTest : public RRTableTest {
 protected:
  RRNarrowTableTest() : RRTableTest(engine::Size(960, 768)) {}
};

TEST_F(RRNarrowTableTest, NarrowWindowsSwapThePanelsWhileBetting) {
  RRTable* table = makeTable();
  ASSERT_TRUE(table->isNarrow());
  RRLabel* bet = table->getTotalBetPanel();
  RRLabel* win = table->getTotalWinPanel();
  // Kept before betting opens, because opening it moves the panel away and closing it has to bring
  // it back exactly here.
  const Vec2 betHome = bet->getPosition();
  EXPECT_NEAR(win->getBoundingBox().getMaxX(), 940, 0.01f);
  openBetting(table);
  EXPECT_FALSE(win->isVisible());
  // TOTAL BET takes over the place of the hidden TOTAL WIN, which frees its own place for the
  // selector.
  EXPECT_EQ(bet->getPosition(), win->getPosition());
  // The selector sits clear of the seat and within the room TOTAL WIN leaves.
  const engine::Rect selector = table->getSelector()->getBoundingBox();
  EXPECT_GT(selector.getMinX(), table->getSeatView(0)->getBoundingBox().getMaxX());
  EXPECT_LT(selector.getMaxX(), win->getBoundingBox().getMinX());
  table->setAllowPlacingBets(false);
  EXPECT_TRUE(win->isVisible());
  EXPECT_EQ(bet->getPosition(), betHome);
}

TEST_F(RRTableTest, WideWindowsKeepBothPanels) {
  RRTable* table = makeTable();
  // The default frame of 1024 x 768 is 4:3, wide enough for the selector to end left of TOTAL BET
  // without any panel giving way.
  EXPECT_FALSE(table->isNarrow());
  openBetting(table);
  EXPECT_TRUE(table->getTotalWinPanel()->isVisible());
  EXPECT_LT(table->getSelector()->getBoundingBox().getMaxX(), table->getTotalBetPanel()->getBoundingBox().getMinX());
}

}  // namespace
}  // namespace roulette_test
