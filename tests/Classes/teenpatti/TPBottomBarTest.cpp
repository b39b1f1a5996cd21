/*
 * Exercises the bottom bar and its two kinds of bet picker alone in a running scene, with no table
 * layer or server behind them. The test class adds a bar to the scene and collects in picked_ the
 * amounts its picker reports. Tests either compare the visibility of the bar's parts with an
 * expected row, or send touches through the director to points computed from the nodes' own boxes.
 * Before its first touch a test steps the director once. The result callback is set only on the
 * first picker, so a replacement picker reports here only if the bar hands the callback on.
 */
#include <vector>

#include "TeenpattiFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "teenpatti/TPBetPickerSlider.h"
#include "teenpatti/TPBetPickerTwoOptions.h"
#include "teenpatti/TPBottomBar.h"

namespace teenpatti_test {
namespace {

using engine::Vec2;

class TPBottomBarTest : public TeenpattiFixture {
 protected:
  // Failures are recorded with EXPECT because gtest's ASSERT macros cannot be used in a
  // constructor.
  TPBottomBarTest() {
    setCoins(1000);
    bar_ = TPBottomBar::create();
    EXPECT_TRUE(bar_);
    scene()->addChild(bar_);
    bar_->getPicker()->resultCallback = [this](unsigned long long amount) { picked_.push_back(amount); };
  }

  // Which of the bar's parts show, in a fixed order.
  std::vector<bool> shown() const {
    // The positions in this row are the columns of kNormalBlind and of the literal row in the
    // all-in test. Reordering or adding a node here means changing both in the same way.
    std::vector<bool> result;
    for (const engine::Node* n : std::initializer_list<const engine::Node*>{
             bar_->getSideshowButton(), bar_->getShowButton(), bar_->getPackButton(), bar_->getChaalButton(),
             bar_->getBlindButton(), bar_->getAllInButton(), bar_->getAcceptButton(), bar_->getDeclineButton(),
             bar_->getLeftInset(), bar_->getRightInset(), bar_->getSideshowInset(), bar_->getRequestLabel()})
      result.push_back(n->isVisible());
    return result;
  }

  // A plain pointer that the test never deletes; the bar lives as a child of the scene.
  TPBottomBar* bar_ = nullptr;
  std::vector<unsigned long long> picked_;
};

//                                  side  show  pack chaal blind allin acc   dec   left  right ssin  label
const std::vector<bool> kNormalBlind{true, false, true, false, true, false, false, false, true, true, false, false};

TEST_F(TPBottomBarTest, StartsInTheNormalBlindLayoutWithTheTwoOptionPicker) {
  EXPECT_EQ(shown(), kNormalBlind);
  EXPECT_TRUE(bar_->isBlind());
  ASSERT_TRUE(dynamic_cast<TPBetPickerTwoOptions*>(bar_->getPicker()));
  // The insets stand on the window's bottom corners; the picker above the bar's right end.
  EXPECT_EQ(bar_->getLeftInset()->getBoundingBox().origin, Vec2(10, 16));
  // The right inset mirrors the left one: 10 from its own edge of the 1024 wide window.
  EXPECT_EQ(bar_->getRightInset()->getBoundingBox().getMaxX(), 1024 - 10);
  EXPECT_EQ(bar_->getPicker()->getBoundingBox().getMaxX(), 1024 - 20);
  EXPECT_EQ(bar_->getPicker()->getBoundingBox().getMinY(), 130);
  // The chaal and blind buttons share the place beside the pack button, overlapping it by 17.
  EXPECT_EQ(bar_->getChaalButton()->getBoundingBox().getMinX(), bar_->getPackButton()->getBoundingBox().getMaxX() - 17);
  EXPECT_EQ(bar_->getBlindButton()->getBoundingBox().origin, bar_->getChaalButton()->getBoundingBox().origin);
  // Like chaal and blind, show and sideshow share one spot, so the layouts swap them by visibility
  // and need not move them.
  EXPECT_EQ(bar_->getShowButton()->getBoundingBox().origin, bar_->getSideshowButton()->getBoundingBox().origin);
}

TEST_F(TPBottomBarTest, LayoutsAndTheAllInButton) {
  // setBlind changes nothing while only the all-in button is offered.
  bar_->setAllInOnly(true);
  bar_->setBlind(false);
  EXPECT_FALSE(bar_->getChaalButton()->isVisible());
  EXPECT_FALSE(bar_->getBlindButton()->isVisible());
  EXPECT_TRUE(bar_->getAllInButton()->isVisible());
  // Disabling brings the chaal button back even for a blind player; normal() puts the blind back.
  bar_->setBlind(true);
  // No setAllInOnly(false) comes first: disabling alone ends the all-in offer.
  bar_->setEnabled(false);
  EXPECT_FALSE(bar_->getAllInButton()->isVisible());
  EXPECT_TRUE(bar_->getChaalButton()->isVisible());
  EXPECT_FALSE(bar_->isPickerVisible());
  EXPECT_FALSE(bar_->getPackButton()->isEnabled());
  bar_->normal();
  EXPECT_EQ(shown(), kNormalBlind);

  bar_->setShowPossible(true);
  EXPECT_TRUE(bar_->getShowButton()->isVisible());
  EXPECT_FALSE(bar_->getSideshowButton()->isVisible());
  // The request takes over the bar: only accept, decline, the left inset, the sideshow inset and
  // the label stay visible.
  bar_->sideshow("Asha");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, false, false, true, true, true, false, true, true}));
  EXPECT_EQ(bar_->getRequestLabel()->getString(), "Asha has requested a side show");
  EXPECT_TRUE(bar_->getAcceptButton()->isEnabled());
  bar_->normal();
  EXPECT_TRUE(bar_->getShowButton()->isVisible());  // the show, still on offer, keeps its place
  bar_->setShowPossible(false);
  EXPECT_EQ(shown(), kNormalBlind);
}

TEST_F(TPBottomBarTest, ButtonsPlayTheirSoundAndCallBack) {
  std::vector<std::string> calls;
  bar_->packCallback = [&] { calls.push_back("pack"); };
  bar_->chaalCallback = [&] { calls.push_back("chaal"); };
  bar_->allInCallback = [&] { calls.push_back("allin"); };
  director_.step();
  director_.tap(centreOf(bar_->getPackButton()));
  // The blind button has no callback of its own; it reports through chaalCallback, which is why
  // "chaal" is the second entry below.
  director_.tap(centreOf(bar_->getBlindButton()));
  bar_->setAllInOnly(true);
  director_.tap(centreOf(bar_->getAllInButton()));
  EXPECT_EQ(calls, (std::vector<std::string>{"pack", "chaal", "allin"}));
  // The two soft clicks are the pack and blind taps; the all-in tap plays the chips sound instead.
  EXPECT_EQ(effectCount("sound/click_soft.mp3"), 2);
  EXPECT_EQ(effectCount("table/sound/chips_allin.mp3"), 1);
  // A disabled bar calls nobody; an unset callback is skipped.
  bar_->setEnabled(false);
  director_.tap(centreOf(bar_->getPackButton()));
  bar_->setEnabled(true);
  bar_->packCallback = nullptr;
  director_.tap(centreOf(bar_->getPackButton()));
  // Still the three calls from above, so neither of the last two taps added one.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TPBottomBarTest, TwoOptionPickerReportsTheButtonLiftedOn) {
  bar_->setChaalRange(100, 200);
  auto* picker = static_cast<TPBetPickerTwoOptions*>(bar_->getPicker());
  EXPECT_EQ(picker->getLowestLabel()->getString(), "100");
  EXPECT_EQ(picker->getHighestLabel()->getString(), "200");
  bar_->setChaalRange(1500, 3000);
  // Amounts in the thousands are shortened on the label, 3000 to "3K", while 200 stays written
  // out.
  EXPECT_EQ(picker->getHighestLabel()->getString(), "3K");
  // Puts the first range back, so that the taps below report 200 and then 100.
  bar_->setChaalRange(100, 200);
  director_.step();

  director_.tap(centreOf(picker->getHighestButton()));
  director_.tap(centreOf(picker->getLowestButton()));
  EXPECT_EQ(picked_, (std::vector<unsigned long long>{200, 100}));
  EXPECT_EQ(effectCount("sound/click_soft.mp3"), 2);
  // Started on one button and lifted off it: nothing; a cancelled touch only drops the highlight.
  director_.touchDown(centreOf(picker->getHighestButton()));
  EXPECT_TRUE(picker->getHighestButton()->isSelected());
  // The point is away from both buttons, so the lift reports nothing but must still clear the
  // highlight.
  director_.touchUp(Vec2(300, 600));
  EXPECT_FALSE(picker->getHighestButton()->isSelected());
  director_.touchDown(centreOf(picker->getLowestButton()));
  director_.touchCancel(centreOf(picker->getLowestButton()));
  EXPECT_FALSE(picker->getLowestButton()->isSelected());
  // A hidden picker takes nothing.
  bar_->setPickerVisible(false);
  // The point is computed from the node's box, so it is the same place as before although the
  // picker is hidden.
  director_.tap(centreOf(picker->getHighestButton()));
  EXPECT_EQ(picked_.size(), 2u);
}

TEST_F(TPBottomBarTest, SliderRunsFromTheLowestToTheHighestChaal) {
  bar_->setBetPickerTypeSlider(true);
  auto* slider = dynamic_cast<TPBetPickerSlider*>(bar_->getPicker());
  ASSERT_TRUE(slider);
  // The slider fills the 768 high window from 120 upwards.
  EXPECT_EQ(slider->getContentSize().height, 768 - 120);
  EXPECT_EQ(slider->getBoundingBox().getMinY(), 120);
  EXPECT_EQ(slider->getBoundingBox().getMaxX(), 1024);
  bar_->setChaalRange(100, 200);
  // Setting a range puts the slider at its lowest amount.
  EXPECT_EQ(slider->getValue(), 100u);
  director_.step();

  // x and the two bounds are in the slider's own space, hence the conversion through world()
  // before each touch.
  const float x = slider->getFill()->getBoundingBox().getMidX();
  const float lower = slider->getLowerBound(), upper = slider->getUpperBound();
  struct Case {
    float y;
    unsigned long long value;
  };
  // The thumb travels from lower + 10 to upper - 12, so touches at the very bounds are held to 100
  // and 200. The midpoint of that travel gives 150, halfway through the range.
  for (const Case& c : {Case{lower, 100}, Case{upper, 200}, Case{(lower + 10 + upper - 12) / 2, 150}}) {
    director_.tap(world(slider, Vec2(x, c.y)));
    EXPECT_EQ(slider->getValue(), c.value) << c.y;
    EXPECT_EQ(slider->getValueLabel()->getString(), std::to_string(c.value));
    // Moving the thumb only changes the value; the amount is reported when the confirm button is
    // tapped.
    director_.tap(centreOf(slider->getConfirmButton()));
    EXPECT_EQ(picked_.back(), c.value);
  }
  // A drag carries the thumb; the fill follows it to the top.
  director_.drag(world(slider, Vec2(x, lower + 20)), world(slider, Vec2(x, upper + 200)));
  EXPECT_EQ(slider->getValue(), 200u);
  EXPECT_FLOAT_EQ(slider->getThumb()->getPositionY(), upper - 12);
  // The fill ends at the thumb, 12 short of the upper bound, so it stays below 100 percent. With
  // bounds 400 apart, for instance, it would be 388 / 400, or 97.
  EXPECT_NEAR(slider->getFill()->getPercentage(), (upper - 12 - lower) / (upper - lower) * 100, 0.01);
  // A touch far left of the track, or above the fill, is not the slider's.
  director_.tap(world(slider, Vec2(x - 200, lower + 30)));
  EXPECT_EQ(slider->getValue(), 200u);
  // The three picks are the loop's confirmations; the drag and the touch outside added none.
  EXPECT_EQ(picked_.size(), 3u);
}

TEST_F(TPBottomBarTest, ChangingThePickerKeepsItsCallbackAndTheSameTypeKeepsThePicker) {
  TPBetPickerAbstract* first = bar_->getPicker();
  bar_->setChaalRange(100, 200);
  bar_->setBetPickerTypeSlider(false);
  EXPECT_EQ(bar_->getPicker(), first);
  // Asking for the type already in use keeps the picker together with its range.
  EXPECT_EQ(static_cast<TPBetPickerTwoOptions*>(first)->getHighest(), 200u);
  bar_->setBetPickerTypeSlider(true);
  // After this switch and back, first is not used again; the picker is fetched from the bar each
  // time.
  bar_->setBetPickerTypeSlider(false);
  ASSERT_TRUE(dynamic_cast<TPBetPickerTwoOptions*>(bar_->getPicker()));
  EXPECT_EQ(bar_->getPicker()->getBoundingBox().getMinY(), 130);
  bar_->setChaalRange(300, 600);
  director_.step();
  director_.tap(centreOf(static_cast<TPBetPickerTwoOptions*>(bar_->getPicker())->getHighestButton()));
  // The amount arrives through the callback set in the constructor, carried across two changes of
  // picker.
  EXPECT_EQ(picked_, (std::vector<unsigned long long>{600}));
}

}  // namespace
}  // namespace teenpatti_test
