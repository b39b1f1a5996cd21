/*
 * Plays whole spins on the classic machine and checks how one result turns into wallet changes,
 * queued commands and effects on the screen. The fixture steps in between the reels and the
 * screen: when the reels stop, it lays out the grid chosen by the test and then calls the screen's
 * own stop handler, so the evaluation sees known symbols. A test calls nextOutcome before the
 * reels stop, steps to the stop, reads the queue while its commands still wait, and then advances
 * the clock to let them run in order.
 */
#include <gtest/gtest.h>

#include <map>

#include "SlotsFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "slots/BagBonusLayer.h"
#include "slots/SlotLayer.h"
#include "slots/SlotLines.h"
#include "slots/SlotsFrameLayer.h"
#include "slots/SlotsUILayer.h"
#include "ui/QVEffects.h"

namespace slots_test {
namespace {

// The classic machine's screen with the reels' outcome laid out by the test: every spin stops on
// the grid given to `nextOutcome`.
class ScreenFlowTest : public SlotsFixture {
 protected:
  ScreenFlowTest() {
    setCoins(100'000);
    screen_ = SlotLayer::create("classic", 10);
    scene_->addChild(screen_);
    SlotLines* reels = screen_->getReels();
    for (const SymbolMeta* s : reels->getMachine().getSymbols()) symbols_[s->getFrameName()] = s;
    // The screen's own handler is kept and called after arrange; called first, it would evaluate
    // the symbols the reels happened to stop on.
    stopped_ = reels->onStoppedCallback;
    reels->onStoppedCallback = [this] {
      EXPECT_TRUE(screen_->getReels()->arrange(next_));
      stopped_();
    };
  }
  // Rows top, middle, bottom; each a list of five frame names without ".png".
  void nextOutcome(const std::array<std::array<const char*, 5>, 3>& rows) {
    // Grid row 0 is the bottom one, so rows[0], the top, lands at index 2. A frame name the
    // machine does not have makes at() throw.
    for (int reel = 0; reel < 5; ++reel)
      for (int r = 0; r < 3; ++r) next_[reel][2 - r] = symbols_.at(std::string(rows[r][reel]) + ".png");
  }
  std::vector<int> queuedTypes() const {
    std::vector<int> types;
    for (const SlotCommand* c : screen_->getQueue()) types.push_back(c->getType());
    return types;
  }
  // Spins and steps until the reels have stopped.
  void spinToStop() {
    screen_->getControlBar()->spinClicked();
    // 600 steps of 1/60 s cap the wait at 10 s, so reels that keep turning fail the test instead
    // of hanging it.
    for (int f = 0; f < 600 && screen_->isSpinning(); ++f) director_.step(1 / 60.0f);
    ASSERT_FALSE(screen_->isSpinning());
  }
  std::string snackbar() const {
    QVEffects* effects = QVEffects::getInstance();
    return effects && effects->getSnackbarSmallLabel() && effects->getSnackbarBackground()->isVisible()
               ? effects->getSnackbarSmallLabel()->getString()
               : "";
  }

  SlotLayer* screen_ = nullptr;
  std::map<std::string, const SymbolMeta*> symbols_;
  SlotGrid next_{};
  std::function<void()> stopped_;
};

// No line wins on these rows: every run breaks on reel 1.
constexpr std::array<std::array<const char*, 5>, 3> kFourScatters = {{
    {"bar", "scatter", "plum", "lemon", "scatter"},
    {"seven", "bell", "plum", "lemon", "cherry"},
    {"scatter", "cherry", "plum", "scatter", "bell"},
}};

TEST_F(ScreenFlowTest, FreeSpinsStartByThemselvesCostNothingAndCountDown) {
  nextOutcome(kFourScatters);
  spinToStop();
  // 13 lines at a line bet of 10 cost 130. No step follows the stop, so both commands are still in
  // the queue.
  EXPECT_EQ(User::getInstance()->getCoins(), 100'000u - 130);
  EXPECT_EQ(queuedTypes(), (std::vector<int>{kSlotFreeSpins, kSlotEnableControls}));
  director_.step(1 / 60.0f);
  EXPECT_EQ(screen_->getFreeSpinsLeft(), 10);  // the machine's "scatter" 5,10,20
  EXPECT_TRUE(played("sound/free_spin.mp3"));
  EXPECT_EQ(screen_->getFrameLayer()->getFrame(0, 0), 0) << "the scatters are framed";
  director_.advance(0.3f);
  EXPECT_EQ(snackbar(), "10 FREE SPINS");
  EXPECT_FALSE(screen_->isSpinning());
  director_.advance(0.3f);
  EXPECT_TRUE(screen_->isSpinning()) << "the first free spin starts 0.5 s later by itself";
  EXPECT_EQ(User::getInstance()->getCoins(), 100'000u - 130) << "and costs nothing";
  // A free spin that wins 3 scatters adds 5 to the 9 left.
  nextOutcome({{{"bar", "scatter", "plum", "lemon", "bell"},
                {"seven", "bell", "plum", "lemon", "cherry"},
                {"scatter", "cherry", "plum", "scatter", "bell"}}});
  // Starting this spin took one of the 10. The 5 new ones are added only when the queued command
  // runs, one step after the stop.
  for (int f = 0; f < 600 && screen_->isSpinning(); ++f) director_.step(1 / 60.0f);
  EXPECT_EQ(screen_->getFreeSpinsLeft(), 9);
  director_.step(1 / 60.0f);
  EXPECT_EQ(screen_->getFreeSpinsLeft(), 14);
}

TEST_F(ScreenFlowTest, ABigWinDelaysThePresentationThreeSeconds) {
  EXPECT_FALSE(SlotLayer::isBigWin(650, 130));
  EXPECT_TRUE(SlotLayer::isBigWin(651, 130));
  // Five times this bet is 5 below the largest uint64_t, so the product still fits and the win
  // just exceeds it.
  EXPECT_TRUE(SlotLayer::isBigWin(~uint64_t{0}, ~uint64_t{0} / 5 - 1));
  nextOutcome({{{"bar", "bell", "plum", "lemon", "bell"},
                {"seven", "seven", "seven", "seven", "seven"},
                {"cherry", "plum", "plum", "bell", "bell"}}});
  spinToStop();
  EXPECT_EQ(screen_->getLastWin(), 20'000u);  // 2,000 x line bet 10
  EXPECT_EQ(User::getInstance()->getCoins(), 100'000u - 130 + 20'000);
  EXPECT_EQ(queuedTypes(), (std::vector<int>{kSlotEnableControls, kSlotShowAllLines}));
  EXPECT_FLOAT_EQ(screen_->getQueue().at(0)->getDelay(), 3.5f);
  EXPECT_TRUE(QVEffects::getInstance()->getBigWinAmount() != nullptr);
  // 3.4 s falls short of the 3.5 s delay and 3.6 s passes it. The lines belong to the command
  // behind it, which needs one more step.
  director_.advance(3.4f);
  EXPECT_FALSE(screen_->getControlBar()->getSpinButton()->isEnabled());
  director_.advance(0.2f);
  EXPECT_TRUE(screen_->getControlBar()->getSpinButton()->isEnabled());
  director_.step(1 / 60.0f);
  EXPECT_TRUE(screen_->getFrameLayer()->isLineVisible(0));
  EXPECT_TRUE(played("sound/lines_win.mp3"));
}

TEST_F(ScreenFlowTest, TheBonusRoundComesBeforeTheFreeSpinsOfTheSameSpin) {
  nextOutcome({{{"bonus_bag", "bell", "scatter", "lemon", "bell"},
                {"seven", "bonus_bag", "plum", "scatter", "cherry"},
                {"cherry", "plum", "bonus_bag", "bell", "scatter"}}});
  spinToStop();
  EXPECT_EQ(queuedTypes(), (std::vector<int>{kSlotFrameBonus, kSlotOpenBonus, kSlotFreeSpins, kSlotEnableControls}));
  director_.advance(1.6f);
  ASSERT_TRUE(screen_->isBonusOpen());
  EXPECT_EQ(screen_->getFreeSpinsLeft(), 0) << "the free spins wait for the round";
  BagBonusLayer* bag = nullptr;
  // bag takes the result of each cast, so it is null after the loop when no child matches.
  for (engine::Node* child : screen_->getChildren())
    if ((bag = dynamic_cast<BagBonusLayer*>(child))) break;
  ASSERT_NE(bag, nullptr);
  // The round is played for the total bet, 13 x 10, not for the line bet.
  EXPECT_EQ(bag->getBet(), 130u);
  director_.advance(5);
  EXPECT_TRUE(screen_->isBonusOpen()) << "the queue is paused while the round is open";
  // The pick ends the round. Once it has closed the queue moves on, and the three scatters give 5
  // free spins.
  bag->bagClicked(nullptr, 0);
  director_.advance(2.6f);
  EXPECT_FALSE(screen_->isBonusOpen());
  director_.step(1 / 60.0f);
  EXPECT_EQ(screen_->getFreeSpinsLeft(), 5);
}

TEST_F(ScreenFlowTest, LinesChangedReachTheReelsAndTheOverlay) {
  screen_->getControlBar()->setLines(2);
  screen_->getControlBar()->lineChanged(-1);
  EXPECT_EQ(screen_->getReels()->getLinesPlaying(), 1);
  EXPECT_TRUE(screen_->getFrameLayer()->isLineVisible(0));
  EXPECT_FALSE(screen_->getFrameLayer()->isLineVisible(1));
  // One line played: a win only on line 3 is not paid.
  nextOutcome({{{"bell", "plum", "plum", "lemon", "bell"},
                {"seven", "bell", "plum", "bell", "cherry"},
                {"cherry", "plum", "bell", "bell", "lemon"}}});
  spinToStop();
  EXPECT_EQ(screen_->getLastWin(), 0u);
  EXPECT_EQ(User::getInstance()->getCoins(), 100'000u - 10);
}

}  // namespace
}  // namespace slots_test
