/*
 * Checks the overlay that shows the results of a hand: a tab per seat, the selected seat's cards
 * or message, and up to four of its figures. A seat needs a tab, made by setPlayerAtSeat, before a
 * result for it is kept. The first tab made becomes the selected one, and the hand view and the
 * figure labels follow the selection. The tests call the layer directly, with no table or server,
 * and use taps only for choosing a tab and closing.
 */
#include "rummy/RummyResultLayer.h"

#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "rummy/RummyResult.h"
#include "table/TPSeat.h"
#include "tests/Classes/rummy/RummyFixture.h"

namespace {

class RummyResultLayerTest : public rummy_test::RummyFixture {
 protected:
  // A failed create is only recorded here, as a constructor cannot use fatal assertions; each test
  // asserts layer_ before using it.
  RummyResultLayerTest() {
    layer_ = RummyResultLayer::create();
    EXPECT_NE(layer_, nullptr);
    if (layer_) scene_->addChild(layer_);
  }
  void seat(int seat) { layer_->setPlayerAtSeat(seat, "Player " + std::to_string(seat), "guy_1.jpg"); }
  RummyResultLayer* layer_ = nullptr;
};

TEST_F(RummyResultLayerTest, ShowsTheFirstFourFiguresOfTheSelectedSeat) {
  ASSERT_NE(layer_, nullptr);
  seat(2);
  // Five figures are stored but only four have a label, so the fifth is kept without being shown.
  for (const char* name : {"POINTS", "COINS", "TOTAL", "FOURTH", "FIFTH"}) layer_->setData(2, name, 1);
  layer_->setData(2, "COINS", -1500);  // replaces, keeps its place
  ASSERT_EQ(layer_->getFigures(2)->size(), 5u);
  // Four columns 150 apart, centred on the screen: (1024 - 450) / 2 = 287, so they stand at 287,
  // 437, 587 and 737.
  const float x0 = (1024 - 3 * 150) / 2.0f;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(layer_->getValueLabel(i)->isVisible());
    EXPECT_NEAR(centre(layer_->getValueLabel(i)).x, x0 + 150 * i, 0.01f);
    EXPECT_NEAR(centre(layer_->getNameLabel(i)).x, x0 + 150 * i, 0.01f);
  }
  EXPECT_EQ(layer_->getNameLabel(1)->getString(), "COINS");
  EXPECT_EQ(layer_->getValueLabel(1)->getString(), "-1.5K");
  EXPECT_EQ(layer_->getNameLabel(3)->getString(), "FOURTH");
}

// The names are set after the overlay is built, and a wide value shrinks to its column: neither
// may lift a name into its value.
TEST_F(RummyResultLayerTest, EachNameSitsUnderItsValueAndTheNamesKeepOneLine) {
  ASSERT_NE(layer_, nullptr);
  seat(1);
  // Colons separate the groups of the hand and, in the same order, their verdicts; this one has
  // two runs of three cards.
  layer_->addResult(1, "Ah,2h,3h:4s,5s,6s", "pure_run:pure_run");
  layer_->setData(1, "POINTS", 42);
  layer_->setData(1, "COINS", -420);
  layer_->setData(1, "TOTAL", 97);
  const float handBottom = worldBox(layer_->getHandView()).getMinY();
  const float namesTop = worldBox(layer_->getNameLabel(0)).getMaxY();
  for (size_t i = 0; i < 3; ++i) {
    const engine::Rect value = worldBox(layer_->getValueLabel(i));
    const engine::Rect name = worldBox(layer_->getNameLabel(i));
    // The tops of the values line up 90 units below the hand, whatever height each value has after
    // shrinking. A name may reach at most 10 units into its value's box.
    EXPECT_NEAR(value.getMaxY(), handBottom - 90, 0.01f) << i;
    EXPECT_LE(name.getMaxY(), value.getMinY() + 10.01f) << layer_->getNameLabel(i)->getString();
    EXPECT_NEAR(name.getMaxY(), namesTop, 0.01f) << i;
    EXPECT_GT(name.size.height, 0) << i;
  }
}

TEST_F(RummyResultLayerTest, KeepsAResultOnlyForASeatWithATabAndShowsAMessageForAnEmptyHand) {
  ASSERT_NE(layer_, nullptr);
  // Sent before seat 3 has a tab, so it must be dropped rather than kept for later.
  layer_->addResult(3, "", "DROPPED");
  EXPECT_FALSE(layer_->hasResult(3));
  seat(3);
  // Seat 3 gets its tab first, so it stays selected although seat 1 has the lower number.
  seat(1);
  EXPECT_EQ(layer_->getSelectedSeat(), 3) << "the first tab is selected";
  layer_->addResult(3, "", "DROPPED");
  RummyResult* view = layer_->getHandView();
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->getMessageLabel()->isVisible());
  EXPECT_EQ(view->getMessageLabel()->getString(), "DROPPED");
  EXPECT_EQ(view->getGroupCount(), 0u);
  layer_->addResult(1, "Ah,2h,3h:4s,5s,6s", "pure_run:pure_run");
  // A tap on a tab selects its seat.
  director_.tap(centre(layer_->getTab(1)));
  EXPECT_EQ(layer_->getSelectedSeat(), 1);
  EXPECT_EQ(view->getGroupCount(), 2u);
  EXPECT_FALSE(view->getMessageLabel()->isVisible());
  EXPECT_FLOAT_EQ(layer_->getTab(1)->getScale(), 1.2f);
  EXPECT_FLOAT_EQ(layer_->getTab(3)->getScale(), 0.65f);
  // The cross hides the overlay.
  director_.tap(centre(layer_->getCloseButton()));
  EXPECT_FALSE(layer_->isVisible());
  // Counts over the whole test: the tap on the tab and the one on the cross play this sound once
  // between them.
  EXPECT_EQ(playedCount("sound/click_soft.mp3"), 1);
}

TEST_F(RummyResultLayerTest, RemovingTheSelectedSeatSelectsAnotherOrNone) {
  ASSERT_NE(layer_, nullptr);
  for (int s : {0, 2, 4}) seat(s);
  layer_->addResult(0, "", "WINNER");
  layer_->setData(0, "POINTS", 0);
  layer_->removePlayer(0);
  EXPECT_FALSE(layer_->hasResult(0));
  EXPECT_EQ(layer_->getFigures(0), nullptr);
  EXPECT_EQ(layer_->getSelectedSeat(), 2);
  EXPECT_FALSE(layer_->getHandView()->isVisible()) << "seat 2 has no hand yet";
  layer_->removePlayer(2);
  // Seat 4 gets a figure so that a label has something to show; removing the last tab must then
  // hide it again.
  layer_->setData(4, "POINTS", 20);
  layer_->removePlayer(4);
  EXPECT_EQ(layer_->getSelectedSeat(), -1);
  EXPECT_TRUE(layer_->getTabs().empty());
  EXPECT_FALSE(layer_->getValueLabel(0)->isVisible());
  EXPECT_FALSE(layer_->getHandView()->isVisible());
}

TEST_F(RummyResultLayerTest, TabsStepAtMost170ApartAndScoresLightThemUp) {
  ASSERT_NE(layer_, nullptr);
  layer_->setContentSize(engine::Size(800, 768));
  for (int s = 0; s < 7; ++s) seat(s);
  std::vector<float> xs;
  for (const auto& [s, tab] : layer_->getTabs()) xs.push_back(centre(tab).x);
  const float w = layer_->getTab(0)->getContentSize().width;
  // Seven tabs leave eight equal gaps, so a step is one gap plus one tab width, capped at 170.
  // With a width of 80 the gap would be (800 - 560) / 8 = 30 and the step 110.
  const float step = std::min((800 - 7 * w) / 8 + w, 170.0f);
  for (size_t i = 1; i < xs.size(); ++i) {
    EXPECT_NEAR(xs[i] - xs[i - 1], step, 0.01f);
    EXPECT_LE(xs[i] - xs[i - 1], 170.01f);
  }
  // The row is centred in the narrowed layer: 800 / 2 = 400.
  EXPECT_NEAR((xs.front() + xs.back()) / 2, 400, 0.01f);

  TPSeat* tab = layer_->getTab(5);
  EXPECT_EQ(tab->getOpacity(), 155);
  layer_->setScore(5, 40);
  EXPECT_EQ(tab->getOpacity(), 255);
  EXPECT_TRUE(tab->isChipsVisible());
  EXPECT_EQ(tab->getChips(), 40);
  // Clearing dims the tab and hides its score but keeps the tabs themselves and the selected seat,
  // so seat 0 stays enlarged.
  layer_->clearResults();
  EXPECT_EQ(tab->getOpacity(), 155);
  EXPECT_FALSE(tab->isChipsVisible());
  EXPECT_FLOAT_EQ(layer_->getTab(0)->getScale(), 1.2f) << "the selection stays";
}

}  // namespace
