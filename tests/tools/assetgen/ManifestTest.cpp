/*
 * Checks the manifest parser in both directions: one text with a line of nearly every kind must
 * fill a Group correctly, and a table of faulty texts must be refused with a useful message.
 * Parsing reports success through its return value and fills the group and error string passed in
 * by the caller.
 */
#include <gtest/gtest.h>

#include "tools/assetgen/Manifest.h"

namespace assetgen {
namespace {

TEST(Manifest, ReadsSheetsFramesAssetsAndMachines) {
  const char* text =
      "# comment line\n"
      "pack roulette 4\n"
      "sheet roulette/items.plist\n"
      "frame chip_0.png 72 72 chip color=#1c5ad0 # trailing comment\n"
      "frame btn.png 131 71 button text=\"SIDE SHOW\" pressed insets=40,0,51,71\n"
      "picture roulette/bg.jpg 1800 768 felt\n"
      "font roulette/arial-20.fnt face=LiberationSans-Regular size=20\n"
      "sound roulette/sound/bet.mp3 chips count=2\n"
      "machine classic symbols=seven,wild,bonus_bag\n";
  Group group;
  std::string error;
  ASSERT_TRUE(Manifest::parse(text, "roulette", group, error)) << error;
  EXPECT_EQ(group.packName, "roulette");
  EXPECT_EQ(group.packVersion, 4);
  // ASSERT rather than EXPECT, because the indexing below would read past the end of an empty
  // vector.
  ASSERT_EQ(group.sheets.size(), 1u);
  ASSERT_EQ(group.sheets[0].frames.size(), 2u);
  const Asset& chip = group.sheets[0].frames[0];
  EXPECT_EQ(chip.path, "chip_0.png");
  EXPECT_EQ(chip.look, "chip");
  // The blue byte d0 is 208, and 208 / 255 is about 0.816. Had the value been cut at its #, this
  // would not match.
  EXPECT_NEAR(chip.params.color("color", kBlack).b, 0xd0 / 255.0f, 1e-4);  // "#" inside a value is no comment
  const Asset& button = group.sheets[0].frames[1];
  EXPECT_EQ(button.params.text("text"), "SIDE SHOW");
  EXPECT_TRUE(button.params.has("pressed"));
  EXPECT_EQ(button.params.numbers("insets"), (std::vector<float>{40, 0, 51, 71}));
  // Picture, font and sound make three; frames belong to their sheet and are not counted here.
  ASSERT_EQ(group.assets.size(), 3u);
  EXPECT_EQ(group.assets[0].kind, Asset::Kind::Picture);
  EXPECT_EQ(group.assets[1].kind, Asset::Kind::Font);
  EXPECT_EQ(group.assets[2].look, "chips");
  EXPECT_EQ(group.machines.at("classic"), (std::vector<std::string>{"seven", "wild", "bonus_bag"}));
}

TEST(Manifest, RejectsLinesThatCannotBeGenerated) {
  // The second string is a fragment the error must contain, not the whole message.
  const std::pair<const char*, const char*> cases[] = {
      {"frame a.png 10 10 patch\n", "frame outside a sheet"},
      {"sheet s.plist\nframe a.png 10 x patch\n", "expected: frame"},
      {"sheet s.plist\nframe a.png 4096 10 patch\n", "larger than 2048"},
      {"picture ../escape.png 10 10 patch\n", "relative"},
      {"font /etc/x.fnt size=3\n", "relative path"},
      {"pack teenpatti 5\npicture rummy/x.png 10 10 patch\n", "outside the pack folder"},
      {"pack teenpatti 0\n", "expected: pack"},
      {"sound a.mp3\n", "expected: sound"},
      {"texture a.png\n", "unknown keyword"},
  };
  for (const auto& [text, why] : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the search.
    Group group;
    std::string error;
    EXPECT_FALSE(Manifest::parse(text, "g", group, error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << " -> " << error;
    // Searching backwards from position 0 can only match at the very start.
    EXPECT_EQ(error.rfind("g:", 0), 0u) << "names the group and line: " << error;
  }
}

}  // namespace
}  // namespace assetgen
