#include <gtest/gtest.h>

#include "SlotsFixture.h"
#include "engine/scene/MenuItemSprite.h"
#include "slots/BagBonusLayer.h"
#include "slots/ScratchBonusLayer.h"
#include "slots/SlotLayer.h"
#include "slots/SlotsUILayer.h"
#include "slots/SpinBonusLayer.h"

namespace slots_test {
namespace {

// Each machine played spin by spin, as the screen runs it, until it has paid a line, played a run of
// free spins and finished its bonus round.
class PlayThroughTest : public SlotsFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  SlotBonusLayer* openRound(SlotLayer* screen) {
    for (engine::Node* child : screen->getChildren())
      if (auto* round = dynamic_cast<SlotBonusLayer*>(child)) return round;
    return nullptr;
  }
  // Plays the open round as a player would and returns the multiplier it must pay.
  void playRound(SlotBonusLayer* round) {
    if (auto* bag = dynamic_cast<BagBonusLayer*>(round)) {
      expectedPrizes_ = {uint64_t(bag->getMultipliers()[3]) * round->getBet()};
      bag->bagClicked(nullptr, 3);
    } else if (auto* card = dynamic_cast<ScratchBonusLayer*>(round)) {
      card->animate(0, 0);
      card->animate(1, 2);
      const auto& s = card->getScratched();
      expectedPrizes_ = {s[0] == s[1] ? s[0] : 0};
    } else if (auto* wheel = dynamic_cast<SpinBonusLayer*>(round)) {
      expectedPrizes_.clear();
      for (int v : wheel->getSectors())
        if (v >= 0) expectedPrizes_.push_back(uint64_t(v) * round->getBet());
      expectedPrizes_.push_back(uint64_t(wheel->getJackpot()) * round->getBet());
      wheel->spinMeClicked(nullptr);
    }
  }
  std::vector<uint64_t> expectedPrizes_;
};

TEST_P(PlayThroughTest, LineWinsFreeSpinsAndTheBonusRound) {
  const char* machine = GetParam();
  setCoins(10'000'000);
  SlotLayer* screen = SlotLayer::create(machine, 10);
  ASSERT_NE(screen, nullptr);
  scene_->addChild(screen);
  const uint64_t bet = screen->getControlBar()->getCurrentBet();
  bool lineWin = false, freeSpinsPlayed = false, bonusPaid = false;
  int freeSpins = 0, paidSpins = 0;
  bool wasSpinning = false;
  for (int frame = 0; frame < 4'000'000 && !(lineWin && freeSpinsPlayed && bonusPaid); ++frame) {
    const int freeBefore = screen->getFreeSpinsLeft();
    const uint64_t before = User::getInstance()->getCoins();
    // The player spins whenever the spin button is enabled.
    if (!screen->isSpinning() && !screen->isBonusOpen() && screen->getControlBar()->getSpinButton()->isEnabled() &&
        screen->getFreeSpinsLeft() == 0)
      screen->getControlBar()->spinClicked();
    else
      director_.step(1 / 30.0f);
    const uint64_t now = User::getInstance()->getCoins();
    if (screen->isSpinning() && !wasSpinning) {
      // A spin has just started: free ones charge nothing, paid ones the total bet.
      if (freeBefore > 0) {
        EXPECT_EQ(now, before) << "free spin charged";
        ++freeSpins;
      } else {
        EXPECT_EQ(now + bet, before) << "paid spin";
        ++paidSpins;
      }
    }
    if (!screen->isSpinning() && wasSpinning) {
      lineWin |= screen->getLastWin() > 0;
      if (freeSpins > 0 && screen->getFreeSpinsLeft() == 0 && freeBefore == 1) freeSpinsPlayed = true;
    }
    wasSpinning = screen->isSpinning();
    if (SlotBonusLayer* round = openRound(screen); round && expectedPrizes_.empty() && !bonusPaid) {
      const uint64_t start = User::getInstance()->getCoins();
      playRound(round);
      for (int f = 0; f < 3000 && screen->isBonusOpen(); ++f) director_.step(1 / 30.0f);
      EXPECT_FALSE(screen->isBonusOpen());
      const uint64_t paid = User::getInstance()->getCoins() - start;
      director_.advance(0.6f, 1 / 30.0f);  // the scratch card closes before it slides away
      EXPECT_EQ(openRound(screen), nullptr) << "the round removed itself";
      EXPECT_NE(std::find(expectedPrizes_.begin(), expectedPrizes_.end(), paid), expectedPrizes_.end())
          << "paid " << paid;
      bonusPaid = true;
    }
  }
  EXPECT_TRUE(lineWin);
  EXPECT_TRUE(freeSpinsPlayed);
  EXPECT_TRUE(bonusPaid);
  EXPECT_GT(paidSpins, 0);
  EXPECT_GT(freeSpins, 0);
}

INSTANTIATE_TEST_SUITE_P(Machines, PlayThroughTest, ::testing::Values("classic", "tickets", "wheel"));

}  // namespace
}  // namespace slots_test
