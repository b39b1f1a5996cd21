/*
 * Checks the slot screens piece by piece: reels, frame overlay, control bar, bonus rounds,
 * paytable and the complete machine screen. Most tests build one layer, add it to the fixture's
 * scene and drive it through its click handlers, with time moved by hand through director_, so
 * waits such as 1.70 s or 2.6 s are exact points in a layer's timeline. The wallet is shared
 * through User, which is why tests set the coins before they compare balances. Tests with random
 * results either loop until the wanted case turns up or compare sessions with a fixed seed. The
 * last fixture writes its own machine to disk to reach page and pay-line counts at the edges.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "lobby/MenuLayerSide.h"
#include "ui/QVListLayer.h"
#include "SlotsFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "slots/BagBonusLayer.h"
#include "slots/ScratchBonusLayer.h"
#include "slots/SlotLayer.h"
#include "slots/SlotLine.h"
#include "slots/SlotLines.h"
#include "slots/SlotsFrameLayer.h"
#include "slots/SlotsPaytable.h"
#include "slots/SlotsUILayer.h"
#include "slots/SpinBonusLayer.h"
#include "tests/support/TemporaryDirectory.h"
#include "ui/PopupLayer.h"

namespace slots_test {
namespace {

using ScreenTest = SlotsFixture;

// Looks only at direct children and returns the first popup, or null when there is none. A popup
// that stays in the scene therefore hides a later one from this search.
PopupLayer* findPopup(engine::Node* scene) {
  for (engine::Node* child : scene->getChildren()) {
    if (auto* popup = dynamic_cast<PopupLayer*>(child)) return popup;
  }
  return nullptr;
}

TEST_F(ScreenTest, ReelsRunThenStopLeftToRightOnWholeCells) {
  SlotLines* lines = SlotLines::create("classic", engine::Rect(80, 131, 860, 517), 20, 20);
  ASSERT_NE(lines, nullptr);
  scene_->addChild(lines);
  std::vector<int> stopOrder;
  // The value only marks a call: one 99 at the end means the callback ran once for the whole spin,
  // not once per reel.
  lines->onStoppedCallback = [&] { stopOrder.push_back(99); };
  lines->spin();
  director_.advance(1.70f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines->getLine(i)->getState(), SlotLine::kSpinning);
  director_.advance(0.1f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines->getLine(i)->getState(), SlotLine::kStopping);
  // Zero means not stopped yet, so only the first frame in which a reel is seen idle is recorded.
  // The clock below starts at 1.8 because 1.70 s and 0.1 s have already passed.
  float stoppedAt[5] = {0, 0, 0, 0, 0};
  for (float t = 1.8f; t < 5 && lines->isSpinning(); t += 1 / 60.0f) {
    director_.step(1 / 60.0f);
    for (int i = 0; i < 5; ++i)
      if (stoppedAt[i] == 0 && lines->getLine(i)->getState() == SlotLine::kIdle) stoppedAt[i] = t;
  }
  EXPECT_FALSE(lines->isSpinning());
  for (int i = 1; i < 5; ++i) EXPECT_GT(stoppedAt[i], stoppedAt[i - 1]) << i;
  EXPECT_EQ(stopOrder, std::vector<int>{99});
  EXPECT_EQ(playCount("slots/classic/sound/line_stop.mp3"), 5);

  // At rest: offset 0, the three cells the evaluation reads are the ones drawn in the rows.
  for (int i = 0; i < 5; ++i) {
    SlotLine* reel = lines->getLine(i);
    EXPECT_EQ(reel->getOffset(), 0);
    for (int row = 0; row < 3; ++row) {
      Symbol* s = reel->symbolAt(row);
      EXPECT_TRUE(s->isVisible());
      // Row 1 sits at the reel's centre, row 0 one pitch below it and row 2 one pitch above.
      EXPECT_FLOAT_EQ(s->getPositionY(), reel->getContentSize().height / 2 + (row - 1) * reel->getPitch());
      EXPECT_EQ(lines->grid()[i][row], s->getMeta());
    }
  }
}

TEST_F(ScreenTest, TheBonusSoundPlaysOncePerBonusSymbolOnTheThreeLeftReels) {
  SlotLines* lines = SlotLines::create("tickets", engine::Rect(80, 131, 860, 517), 20, 20);  // bonus on every reel
  scene_->addChild(lines);
  int spinsWithBonus = 0;
  // Results are random, so spins repeat until three of them have shown a bonus on the left reels.
  // 200 is the limit, and the check after the loop fails if it is reached too early.
  for (int spin = 0; spin < 200 && spinsWithBonus < 3; ++spin) {
    // Clearing the record makes the play count below belong to this spin alone.
    audio_.clearCalls();
    lines->spin();
    director_.advance(3.6f, 1 / 30.0f);
    ASSERT_FALSE(lines->isSpinning());
    int leftBonus = 0, rightBonus = 0;
    for (int i = 0; i < 5; ++i)
      for (int row = 0; row < 3; ++row)
        (i < 3 ? leftBonus : rightBonus) += lines->getLine(i)->symbolAt(row)->getMeta()->isBonus();
    EXPECT_EQ(playCount("slots/tickets/sound/bonus.mp3"), leftBonus);
    spinsWithBonus += leftBonus > 0;
  }
  EXPECT_EQ(spinsWithBonus, 3);
}

TEST_F(ScreenTest, ReelGeometryAndStripIndexing) {
  SlotLine* reel = SlotLine::create();
  for (int i = 0; i < 20; ++i) reel->add(symbol("seven", "1,1,1,1,1"));
  reel->setPadding(20);
  reel->setSize(200, 360);
  // Three rows share the height, so the pitch is 360 / 3 = 120. Padding of 20 on both sides leaves
  // 200 - 40 = 160 by 120 - 40 = 80 for the picture.
  EXPECT_EQ(reel->getSymbolSize(), engine::Size(160, 80));
  EXPECT_FLOAT_EQ(reel->getPitch(), 120);
  reel->setIndex(7);
  // 72 is more than half a pitch, so the reel counts as standing on the neighbouring symbol: the
  // index drops from 7 to 6 and the offset becomes 72 - 120 = -48.
  reel->moveTo(0.6f * 120);
  EXPECT_EQ(reel->getIndex(), 6);
  EXPECT_NEAR(reel->getOffset(), -0.4f * 120, 1e-3);
  reel->setIndex(0);
  // The index names the middle row and row 0 holds the symbol before it, so index 0 wraps round to
  // the last of the 20 symbols.
  EXPECT_EQ(reel->symbolAt(0), reel->getStrip().at(19));
  reel->startSpinning(550, 1700, 4000, false);
  reel->stopSpinning(400, 500, 0.25f, 1);
  reel->startSpinning(550, 1700, 4000, true);  // not idle: ignored
  EXPECT_EQ(reel->getState(), SlotLine::kStopping);
}

TEST_F(ScreenTest, FrameLayerFramesTheWinningCells) {
  SlotsFrameLayer* frame = SlotsFrameLayer::create(engine::Rect(0, 0, 500, 300), 0, 5);
  LineResult* result = LineResult::create();
  result->setLine(3);
  result->setCount(4);
  frame->showResult(result);
  for (int reel = 0; reel < 5; ++reel)
    for (int row = 0; row < 3; ++row) {
      const bool framed =
          (reel == 0 && row == 2) || (reel == 1 && row == 1) || (reel == 2 && row == 0) || (reel == 3 && row == 1);
      EXPECT_EQ(frame->getFrame(reel, row), framed ? 3 : SlotsFrameLayer::kNoFrame) << reel << "," << row;
    }
  EXPECT_TRUE(frame->isLineVisible(3));
  // 4 frames x 4 edges + 6 line segments, named for scripts.
  EXPECT_EQ(frame->getChildrenCount(), 22u);
  const auto named = [&](const char* name) {
    return std::count_if(frame->getChildren().begin(), frame->getChildren().end(),
                         [&](const engine::Node* n) { return n->getName() == name; });
  };
  EXPECT_EQ(named(SlotsFrameLayer::kFrameName), 16);
  EXPECT_EQ(named(SlotsFrameLayer::kLineName), 6);
  // The top row line enters at 75 % of the height.
  frame->clear();
  frame->setAllLinesVisibleUpto(2);
  EXPECT_EQ(frame->getChildrenCount(), 12u);
  EXPECT_FLOAT_EQ(frame->getChildren().at(6)->getPositionY(), 225);
}

TEST_F(ScreenTest, ASeededSessionReplaysTheReelsAndThePrizeShuffles) {
  // Holds frame names rather than symbol pointers, so a replay can still be compared after its
  // screen has been removed.
  struct Replay {
    std::vector<std::string> grid;
    std::array<int, 5> bags;
    bool operator==(const Replay&) const = default;
  };
  const auto play = [&](uint32_t seed, uint32_t before) {
    // Installing a new set brings the seed into force, while the store, dialogs, device and audio
    // remain the fixture's own.
    GameServices::Set services;
    services.userDefault = &store_;
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.audio = &audio_;
    services.settings.seed = seed;
    GameServices::install(std::move(services));
    engine::seedRandomEngine(before);  // whatever ran before the machine does not count
    // An earlier run has changed the wallet, so each one starts again from the same balance.
    setCoins(100'000);
    engine::RefPtr<SlotLayer> screen = SlotLayer::create("classic", 100);
    scene_->addChild(screen.get());
    director_.advance(0.5f);
    screen->getControlBar()->spinClicked();
    for (int f = 0; f < 600 && screen->isSpinning(); ++f) director_.step(1 / 60.0f);
    EXPECT_FALSE(screen->isSpinning());
    Replay replay;
    for (const auto& reel : screen->getReels()->grid())
      for (const SymbolMeta* symbol : reel) replay.grid.push_back(symbol->getFrameName());
    // Created after the spin, so its shuffle is compared at the same point of the session in each
    // run.
    engine::RefPtr<BagBonusLayer> bag = BagBonusLayer::create(100, "");
    replay.bags = bag->getMultipliers();
    screen->removeFromParent();
    return replay;
  };
  const Replay first = play(373, 1);
  EXPECT_EQ(play(373, 2), first);
  // Only the grids are compared here: five bags have at most 120 orders, so two seeds could well
  // agree on them.
  EXPECT_NE(play(374, 1).grid, first.grid);
}

// The spin button stands on the auto-spin toggle in the bottom-right corner; it must stay below
// the reel frame (which reaches frameHeight under the reels), and the buy button's coin and caption
// lie over the button, not under it.
TEST_F(ScreenTest, TheControlsStayClearOfTheReelFrameAndTheBuyCaptionIsOnTop) {
  for (const char* machine : {"classic", "tickets", "wheel"}) {
    engine::RefPtr<SlotLayer> screen = SlotLayer::create(machine, 100);
    ASSERT_TRUE(screen) << machine;
    // The frame extends below the reel rectangle by its own height, so its lower edge is the limit
    // for the controls.
    const float frameBottom = screen->getReelRect().getMinY() - screen->getReels()->getMachine().getFrameHeight();
    SlotsUILayer* bar = screen->getControlBar();
    const engine::Node* controls[] = {bar->getSpinButton(), bar->getAutoSpinToggle(), bar->getMaxLinesButton()};
    for (const engine::Node* control : controls) {
      EXPECT_LT(control->getBoundingBox().getMaxY(), frameBottom) << machine << " " << control->getName();
    }
    const engine::Node* buy = nullptr;
    // A std::function can capture itself by reference and so call itself on the children. With no
    // match buy stays null, the cast gives null too, and the assertion below reports it.
    const std::function<void(const engine::Node*)> find = [&](const engine::Node* node) {
      if (node->getName() == "slots_buy") buy = node;
      for (const engine::Node* child : node->getChildren()) find(child);
    };
    find(bar);
    const auto* item = dynamic_cast<const engine::MenuItemSprite*>(buy);
    ASSERT_TRUE(item);
    int captions = 0;
    // The button's own two pictures are children as well and are skipped. What remains must be one
    // caption node, with a higher z-order than the normal picture so that it is drawn later.
    for (const engine::Node* child : item->getChildren()) {
      if (child == item->getNormalImage() || child == item->getSelectedImage()) continue;
      ++captions;
      EXPECT_GT(child->getLocalZOrder(), item->getNormalImage()->getLocalZOrder()) << machine;
      EXPECT_EQ(child->getOpacity(), 255) << machine;
    }
    EXPECT_EQ(captions, 1) << machine;
  }
}

TEST_F(ScreenTest, SpinTheWalletCannotPayShowsThePopupAndTakesNothing) {
  setCoins(900);
  // The second argument is the smallest line bet. 13 lines at 100 are more than the 900 coins in
  // the wallet, and there is no lower bet to fall back to.
  SlotLayer* screen = SlotLayer::create("classic", 100);  // total bet 1,300
  ASSERT_NE(screen, nullptr);
  scene_->addChild(screen);
  // Auto-spin is switched on so that the test can see the refused spin turn it off; left on, it
  // would keep asking for spins that cannot be paid.
  screen->getControlBar()->setAutoSpin(true);
  screen->spin();
  director_.advance(0.1f);
  EXPECT_EQ(User::getInstance()->getCoins(), 900u);
  EXPECT_FALSE(screen->isSpinning());
  PopupLayer* popup = findPopup(scene_);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getMessage()->getString(), SlotLayer::kNoChipsText);
  EXPECT_FALSE(screen->getControlBar()->isAutoSpinOn());
  // Reduce Bet: the line bet stays at the minimum and the popup comes back on the next try.
  popup->cancelCallback();
  EXPECT_EQ(screen->getControlBar()->getLineBet(), 100u);
  // The old popup has to go first, or findPopup would return it and the second refusal would not
  // be tested.
  popup->removeFromParent();
  screen->spin();
  director_.advance(0.1f);
  ASSERT_NE(findPopup(scene_), nullptr);
  EXPECT_EQ(User::getInstance()->getCoins(), 900u);
  findPopup(scene_)->removeFromParent();
  // The menu opens the side menu: BACK TO LOBBY asks before it leaves the machine.
  screen->getControlBar()->menuClicked();
  MenuLayerSide* side = nullptr;
  for (engine::Node* child : screen->getChildren()) {
    if (auto* menu = dynamic_cast<MenuLayerSide*>(child)) side = menu;
  }
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_POPUP, MENU_SIDE_CUSTOM, MENU_SIDE_VOLUME,
                                                                 MENU_SIDE_GET_CHIPS}));
  // Item 0 is the MENU_SIDE_POPUP entry, which puts the question on the scene instead of leaving
  // at once.
  side->onItemClicked(0, side->getList()->getItem(0), engine::Vec2());
  director_.advance(0.1f);
  ASSERT_NE(findPopup(scene_), nullptr);
  EXPECT_EQ(findPopup(scene_)->getMessage()->getString(), MenuLayerSide::kLeaveQuestion);
}

TEST_F(ScreenTest, APaidSpinChargesPaysTheLinesAndReEnablesTheControls) {
  // 200 spins cost at most 26,000, so the wallet cannot run dry before the loop ends.
  setCoins(1'000'000);
  SlotLayer* screen = SlotLayer::create("classic", 10);
  scene_->addChild(screen);
  uint64_t paidOut = 0;
  int spins = 0;
  // Spin until some line wins; every spin charges 130 and pays what its lines win.
  while (spins < 200) {
    const uint64_t before = User::getInstance()->getCoins();
    screen->getControlBar()->spinClicked();
    ++spins;
    EXPECT_TRUE(screen->isSpinning());
    EXPECT_FALSE(screen->getControlBar()->getSpinButton()->isEnabled());
    // 4 s are enough for the reels to stop. The further 0.6 s let the queued command give the
    // controls back.
    director_.advance(4);
    ASSERT_FALSE(screen->isSpinning());
    director_.advance(0.6f);
    // A bonus round or free spins keep the screen busy after the stop, so the checks for an
    // ordinary spin do not apply.
    if (screen->isBonusOpen() || screen->getFreeSpinsLeft() > 0) break;
    EXPECT_TRUE(screen->getControlBar()->getSpinButton()->isEnabled());
    // For example, a spin from 1,000,000 that wins 50 must leave 1,000,000 - 130 + 50 = 999,920.
    EXPECT_EQ(User::getInstance()->getCoins(), before - 130 + screen->getLastWin());
    paidOut += screen->getLastWin();
    if (screen->getLastWin() > 0) break;
  }
  EXPECT_GT(paidOut, 0u);
  EXPECT_TRUE(played("slots/classic/sound/spin.mp3"));
}

TEST_F(ScreenTest, ControlBarBetLadderAndLimits) {
  setCoins(2000);
  SlotsUILayer* bar = SlotsUILayer::create("classic", 10);
  scene_->addChild(bar);
  bar->setBet(500);
  // 13 x 500 = 6,500 is beyond the 2,000 coins, so the bet goes down to 100, which costs 1,300.
  bar->adjustBetToUserCoins();
  EXPECT_EQ(bar->getLineBet(), 100u);
  bar->setBet(5);
  // A bet below the smallest one is raised to it, and with no lower step left the down button is
  // disabled.
  EXPECT_EQ(bar->getLineBet(), 10u);
  EXPECT_FALSE(bar->getBetDownButton()->isEnabled());
  setCoins(100);
  bar->setBet(50);
  // Going up needs more coins than the new line bet: exactly 100 coins refuse the step to 100, and
  // 101 allow it. The total of 13 x 100 does not count here.
  bar->betChanged(+1);
  EXPECT_EQ(bar->getLineBet(), 50u);
  setCoins(101);
  bar->betChanged(+1);
  EXPECT_EQ(bar->getLineBet(), 100u);
  bar->lineChanged(+1);
  // All 13 lines are already in play, so the step up changes nothing.
  EXPECT_EQ(bar->getNumLinesPlaying(), 13);
  EXPECT_FALSE(bar->getLinesUpButton()->isEnabled());
  bar->setLines(1);
  EXPECT_FALSE(bar->getLinesDownButton()->isEnabled());
  // One line at a line bet of 100 makes a total of 100.
  EXPECT_EQ(bar->getTotalBetLabel()->getString(), "100");
}

TEST_F(ScreenTest, BonusRoundsPayMultiplierTimesBetAndClose) {
  setCoins(0);
  {
    // Held, so that it can be asked for its parent once it has closed and left the scene.
    engine::RefPtr<BagBonusLayer> bag = BagBonusLayer::create(1000, "1,2,3");  // three entries: the defaults
    scene_->addChild(bag.get());
    // The multipliers are shuffled over the bags, so a sorted copy is compared and the bag holding
    // 10 is looked up by value.
    std::vector<int> sorted(bag->getMultipliers().begin(), bag->getMultipliers().end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 5, 10}));
    int closed = 0;
    bag->closeCallback = [&] { ++closed; };
    const int ten =
        int(std::find(bag->getMultipliers().begin(), bag->getMultipliers().end(), 10) - bag->getMultipliers().begin());
    bag->bagClicked(nullptr, ten);
    bag->bagClicked(nullptr, (ten + 1) % 5);  // no second pick
    // 10 x 1,000 is paid at the click, without waiting for the round to close. A second pick would
    // have raised the balance further.
    EXPECT_EQ(User::getInstance()->getCoins(), 10'000u);
    EXPECT_EQ(bag->getPrizeLabel(ten)->getString(), "10,000");
    director_.advance(2.6f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(bag->getParent(), nullptr);
  }
  setCoins(0);
  {
    // With a single multiplier each star hides a 5, so the prize does not depend on which stars
    // are scratched.
    engine::RefPtr<ScratchBonusLayer> card = ScratchBonusLayer::create(7, "5");
    scene_->addChild(card.get());
    EXPECT_EQ(card->getCells().size(), 9u);
    int closed = 0;
    card->closeCallback = [&] { ++closed; };
    card->animate(0, 0);
    card->animate(0, 0);  // the same star again: nothing
    EXPECT_EQ(card->getScratched().size(), 1u);
    card->animate(2, 2);
    card->animate(1, 1);  // a third: nothing
    EXPECT_EQ(card->getStarsLeftLabel()->getString(), "0 Stars");
    director_.advance(1.1f);
    // Two stars of 5 pay 7 x 5 = 35 once; the two multipliers are not added up. The card pays
    // after a short wait and closes later.
    EXPECT_EQ(User::getInstance()->getCoins(), 35u);
    director_.advance(2.6f);
    EXPECT_EQ(closed, 1);
  }
  {
    // Six-figure prizes side by side: each fits beside its neighbours.
    engine::RefPtr<BagBonusLayer> bag = BagBonusLayer::create(13'000, "5,10,15,25,50");
    for (int i = 0; i + 1 < 5; ++i)
      EXPECT_FALSE(bag->getPrizeLabel(i)->getBoundingBox().intersectsRect(bag->getPrizeLabel(i + 1)->getBoundingBox()))
          << i;
  }
  // Each multiplier fills three cells in a row. When there are fewer than three values the list
  // starts over, so 4 comes back for the last group.
  EXPECT_EQ(ScratchBonusLayer::cellsFor("1,2,3"), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(ScratchBonusLayer::cellsFor("4,6"), (std::vector<int>{4, 4, 4, 6, 6, 6, 4, 4, 4}));
}

TEST_F(ScreenTest, WheelSnapsToSectorsAndPaysThirdJackpot) {
  // Sectors are 30 degrees wide. 2175 lies exactly between 2160 and 2190 and goes back by 15; 2176
  // is nearer to 2190 and goes on by 14.
  EXPECT_EQ(SpinBonusLayer::snapCorrection(2175), -15);
  EXPECT_EQ(SpinBonusLayer::snapCorrection(2176), 14);
  int jackpot = 0;
  const auto sectors = SpinBonusLayer::sectorsFor("", jackpot);
  EXPECT_EQ(jackpot, 1000);
  EXPECT_EQ(sectors[0], 0);  // "" reads as one entry, 0
  setCoins(0);
  SpinBonusLayer* wheel = SpinBonusLayer::create(10, "2,5,10,50,1000");
  scene_->addChild(wheel);
  int closed = 0;
  wheel->closeCallback = [&] { ++closed; };
  // Sector = ((rotation / 30) mod 12 + 3) mod 12; jackpot sectors are 4 and 10: rotation 30 or 210.
  wheel->spinWith(30);  // 2190 → 30 → sector 4
  // The turn has ended by 6.1 s and the wheel has checked its sector by itself, which lights the
  // first duck.
  director_.advance(6.1f);
  EXPECT_EQ(wheel->getJackpotCount(), 1);
  EXPECT_TRUE(wheel->getBrightDuck(0)->isVisible());
  // Each later spin is random; drive the rest by hand until the third jackpot.
  wheel->getWheel()->stopAllActions();
  wheel->getWheel()->setRotation(210);
  wheel->checkWheel();
  wheel->getWheel()->stopAllActions();
  wheel->getWheel()->setRotation(30);
  wheel->checkWheel();
  EXPECT_EQ(wheel->getJackpotCount(), 3);
  // The prize comes once, with the third jackpot: 10 x 1,000. The first two only add to the count.
  EXPECT_EQ(User::getInstance()->getCoins(), 10'000u);
  director_.advance(3.6f);
  EXPECT_EQ(closed, 1);
}

TEST_F(ScreenTest, PaytablePages) {
  SlotsPaytable* paytable = SlotsPaytable::create("classic");  // 8 ordinary symbols
  ASSERT_NE(paytable, nullptr);
  scene_->addChild(paytable);
  // The eight symbols share one page and two more pages follow. Stepping before the first or past
  // the last page stays where it is.
  EXPECT_EQ(paytable->pageCount(), 3);
  EXPECT_EQ(paytable->getContent()->getChildrenCount(), 8u);
  paytable->prevClicked(nullptr);
  EXPECT_EQ(paytable->getPage(), 0);
  paytable->nextClicked(nullptr);
  paytable->nextClicked(nullptr);
  paytable->nextClicked(nullptr);
  EXPECT_EQ(paytable->getPage(), 2);
  paytable->crossClicked(nullptr);
  EXPECT_EQ(paytable->getParent(), nullptr);
  EXPECT_TRUE(played("sound/click_soft.mp3"));
}

}  // namespace
}  // namespace slots_test

namespace slots_test {
namespace {

// A machine of nine ordinary symbols and no wild, written to a folder on the search path.
class PaytableEdgeTest : public SlotsFixture {
 protected:
  // Runs before the test body, so the machine "nine" is on disk and can be found by the time a
  // paytable asks for it.
  PaytableEdgeTest() {
    std::string symbols;
    for (int i = 0; i < 9; ++i) {
      // The entries are the wins for 1 to 5 symbols, and leading zeros set the smallest paying
      // count: 2 for the first symbol, 1 for the second and 3 for the others.
      const char* winnings = i == 0 ? "0,5,10,20,50" : i == 1 ? "1,2,3,4,5" : "0,0,5,10,20";
      symbols +=
          "<dict><key>name</key><string>seven</string><key>counts</key><string>1,1,1,1,1</string>"
          "<key>winnings</key><string>" +
          std::string(winnings) + "</string></dict>";
    }
    const std::string plist =
        "<plist version=\"1.0\"><dict><key>name</key><string>Nine</string><key>symbols</key><array>" + symbols +
        "<dict><key>name</key><string>scatter</string><key>counts</key><string>1,1,1,1,1</string>"
        "<key>special</key><string>scatter</string></dict></array></dict></plist>";
    // An ofstream does not create folders, so the path must exist before the file is opened.
    std::filesystem::create_directories(folder_.path() / "slots" / "nine");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything reads the file.
    std::ofstream(folder_.path() / "slots" / "nine" / "meta.plist") << plist;
    engine::FileUtils::getInstance()->addSearchPath(folder_.path().string());
  }
  engine::testing::TemporaryDirectory folder_;
};

TEST_F(PaytableEdgeTest, NineSymbolsMakeFourPagesAndPayLinesFollowTheMinimumCount) {
  SlotsPaytable* paytable = SlotsPaytable::create("nine");
  ASSERT_NE(paytable, nullptr);
  scene_->addChild(paytable);
  EXPECT_EQ(paytable->pageCount(), 4);
  // Counts the children named paytable_pay in one box. There is one for each symbol count that
  // pays.
  auto payLines = [&](int box) {
    int lines = 0;
    for (engine::Node* child : paytable->getContent()->getChildren().at(box)->getChildren())
      lines += child->getName() == "paytable_pay";
    return lines;
  };
  EXPECT_EQ(payLines(0), 4);  // minimum count 2: 5, 4, 3, 2
  EXPECT_EQ(payLines(1), 5);  // minimum count 1
  EXPECT_EQ(payLines(2), 3);
  paytable->selectPage(1);
  // Eight symbols fill the first page, so the ninth stands alone on the second.
  EXPECT_EQ(paytable->getContent()->getChildrenCount(), 1u);
  paytable->selectPage(2);
  // The bonus, scatter and wild boxes: no bonus or wild picture, only the circle and texts.
  ASSERT_EQ(paytable->getContent()->getChildrenCount(), 3u);
  EXPECT_EQ(paytable->getContent()->getChildren().at(2)->getChildrenCount(), 3u) << "WILD: circle, title, text";
  EXPECT_EQ(paytable->getContent()->getChildren().at(1)->getChildrenCount(), 4u) << "SCATTER has its picture";
  // The first click reaches the last page, 3, and the second one stays there.
  paytable->nextClicked(nullptr);
  paytable->nextClicked(nullptr);
  EXPECT_EQ(paytable->getPage(), 3);
}

}  // namespace
}  // namespace slots_test
