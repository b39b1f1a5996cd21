/*
 * Pins down how the slot data is read: symbol counts and winnings from comma lists, special roles,
 * the fit of a symbol's picture, and a machine's defaults, overrides and name rules. Tests build
 * an object from a small map or load a machine by name, then compare its getters with worked
 * values. Bad input gets a fallback value and a message, so those tests also search the log
 * recorded by the fixture.
 */
#include <gtest/gtest.h>

#include <limits>

#include "SlotsFixture.h"
#include "engine/scene/Sprite.h"
#include "slots/SlotMachine.h"
#include "slots/Symbol.h"

namespace slots_test {
namespace {

using SymbolMetaTest = SlotsFixture;

TEST_F(SymbolMetaTest, MinimumCountToWinIsTheFirstPayingCount) {
  struct Case {
    const char* winnings;
    int minimum;
  };
  // The answer is the one-based place of the first winning above zero: "0,0,50,100,500" first pays
  // at three symbols. A list of zeros, or an empty one, gives 6, one more than the five entries,
  // so no count on five reels reaches it.
  for (const Case& c :
       {Case{"", 6}, Case{"0,0,50,100,500", 3}, Case{"0,5,10,20,50", 2}, Case{"3,0,0,0,0", 1}, Case{"0,0,0,0,0", 6}}) {
    SCOPED_TRACE(c.winnings);
    SymbolMeta* meta = symbol("seven", "1,1,1,1,1", c.winnings);
    EXPECT_EQ(meta->getMinimumCountToWin(), c.minimum);
  }
  SymbolMeta* meta = symbol("seven", "1,2,3,4,5", "0,0,50,100,500");
  EXPECT_EQ(meta->getFrameName(), "seven.png");
  // getWinning takes the number of matching symbols, from 1, while count takes a reel index, from
  // 0, so both calls here read the fifth entry.
  EXPECT_EQ(meta->getWinning(5), 500);
  EXPECT_EQ(meta->count(4), 5);
}

TEST_F(SymbolMetaTest, SpecialRolesAreCaseSensitive) {
  EXPECT_TRUE(symbol("w", "1,1,1,1,1", "", "wild")->isWild());
  // A role whose spelling is not recognised leaves the symbol ordinary.
  SymbolMeta* capital = symbol("w", "1,1,1,1,1", "", "Wild");
  EXPECT_FALSE(capital->isWild());
  EXPECT_TRUE(capital->isOrdinary());
  EXPECT_TRUE(symbol("s", "1,1,1,1,1", "", "scatter")->isScatter());
  EXPECT_TRUE(symbol("b", "1,1,1,1,1", "", "bonus")->isBonus());
}

TEST_F(SymbolMetaTest, ShortAndBadListsAreReportedAndNeverReadPastTheirEnd) {
  // Both lists are shorter than five entries, and the missing places read 0: reel index 2 has no
  // count and four of a kind has no winning.
  SymbolMeta* meta = symbol("x", "4,7", "0,0,9");
  EXPECT_TRUE(logContains("Assertion failed: SymbolMeta::initWithData"));
  EXPECT_EQ(meta->count(0), 4);
  EXPECT_EQ(meta->count(1), 7);
  EXPECT_EQ(meta->count(2), 0);
  EXPECT_EQ(meta->getWinning(3), 9);
  EXPECT_EQ(meta->getWinning(4), 0);
  // Out of range asks are reported and answer 0.
  EXPECT_EQ(meta->getWinning(0), 0);
  EXPECT_TRUE(logContains("SymbolMeta::getWinning"));
  EXPECT_EQ(meta->count(5), 0);
  EXPECT_TRUE(logContains("SymbolMeta::count"));
  // Leading digits only; signs and junk read 0; huge counts are clamped.
  SymbolMeta* odd = symbol("y", "-3, 12,7x,x7,99999999999");
  EXPECT_EQ(odd->count(0), 0);
  EXPECT_EQ(odd->count(1), 12);
  EXPECT_EQ(odd->count(2), 7);
  EXPECT_EQ(odd->count(3), 0);
  EXPECT_EQ(odd->count(4), SymbolMeta::kMaxCount);
}

TEST_F(SymbolMetaTest, PictureIsFittedWithoutStretching) {
  SymbolMeta* meta = symbol("seven", "1,1,1,1,1");
  Symbol* node = Symbol::create(meta);
  ASSERT_NE(node, nullptr);
  const engine::Size picture = node->getSprite()->getContentSize();
  // The box halves the width and keeps the height, so the scale is the smaller of the ratios 0.5
  // and 1. The sprite sits in the middle of the box, and half of width / 2 is width / 4.
  node->setSize(engine::Size(picture.width / 2, picture.height));
  EXPECT_FLOAT_EQ(node->getSprite()->getScale(), 0.5f);
  EXPECT_FLOAT_EQ(node->getSprite()->getPositionX(), picture.width / 4);
  EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(SymbolMetaTest, MachineDefaultsAndOverrides) {
  SlotMachine bare = SlotMachine::fromValueMap({});
  EXPECT_EQ(bare.getBonusSettings(), "1,2,3,5,10");
  EXPECT_EQ(bare.getFreeSpins(), (std::array<int, 3>{5, 11, 20}));
  EXPECT_EQ(bare.getSeparatorY(), -1.0f);
  EXPECT_EQ(bare.getFrameWidth(), 10.0f);
  EXPECT_TRUE(bare.getSymbols().empty());
  EXPECT_EQ(bare.bonusSymbolName(), "");

  // A lone number replaces the first entry of the free spins and leaves the other two at their
  // defaults.
  SlotMachine eight = SlotMachine::fromValueMap({{"scatter", engine::Value("8")}});
  EXPECT_EQ(eight.getFreeSpins(), (std::array<int, 3>{8, 11, 20}));

  const SlotMachine classic = SlotMachine::load("classic");
  EXPECT_EQ(classic.getTitle(), "Lucky 7s");
  EXPECT_EQ(classic.bonusSymbolName(), "bonus_bag.png");
  EXPECT_EQ(SlotMachine::load("tickets").bonusSymbolName(), "bonus_ticket.png");
  EXPECT_EQ(SlotMachine::load("wheel").bonusSymbolName(), "bonus_wheel.png");
  for (int reel = 0; reel < 5; ++reel) EXPECT_GE(classic.reelLength(reel), 5);
}

TEST_F(SymbolMetaTest, LayoutFiguresThatAreNotFiniteFloatsKeepTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Infinity comes in both as a number and as text, and 1e300 is finite as a double but beyond the
  // range of a float, so all four figures must fall back.
  engine::ValueMap separator{{"y", engine::Value(-inf)}, {"center", engine::Value("inf")}};
  const SlotMachine odd = SlotMachine::fromValueMap({{"frameWidth", engine::Value(nan)},
                                                     {"frameHeight", engine::Value(1e300)},
                                                     {"separator", engine::Value(separator)}});
  EXPECT_EQ(odd.getFrameWidth(), 10.0f);
  EXPECT_EQ(odd.getFrameHeight(), 10.0f);
  EXPECT_EQ(odd.getSeparatorY(), -1.0f);
  EXPECT_EQ(odd.getSeparatorCenter(), 0.5f);
  EXPECT_TRUE(logContains("SlotMachine: frameWidth is nan, not a usable figure"));

  // Finite figures are taken even when negative, and a number written as text is read as well.
  separator = {{"y", engine::Value(3.5)}, {"center", engine::Value("0.25")}};
  const SlotMachine plain =
      SlotMachine::fromValueMap({{"frameWidth", engine::Value(-4)}, {"separator", engine::Value(separator)}});
  EXPECT_EQ(plain.getFrameWidth(), -4.0f);
  EXPECT_EQ(plain.getSeparatorY(), 3.5f);
  EXPECT_EQ(plain.getSeparatorCenter(), 0.25f);
}

TEST_F(SymbolMetaTest, OnlyPlainMachineNamesReachFilePaths) {
  for (const char* plain : {"classic", "Wheel_2", "a"}) EXPECT_TRUE(SlotMachine::isPlainName(plain)) << plain;
  // A slash, a space, a dot or a percent sign rules a name out, as does being empty, so neither a
  // plain nor a percent-encoded step to another folder passes.
  for (const char* bad : {"", "../classic", "a/b", "a b", "wheel.", "%2e%2e"})
    EXPECT_FALSE(SlotMachine::isPlainName(bad)) << bad;
  // Names that fail the check turn into classic, so the caller still has a machine to load, while
  // a plain name comes back unchanged.
  EXPECT_EQ(SlotMachine::playableName(""), "classic");
  EXPECT_EQ(SlotMachine::playableName("../../etc"), "classic");
  EXPECT_TRUE(logContains("not a plain name"));
  EXPECT_EQ(SlotMachine::playableName("tickets"), "tickets");
}

}  // namespace
}  // namespace slots_test
