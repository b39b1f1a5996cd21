/*
 * Checks the atlas packer and the two text writers that describe its kind of output, sprite sheets
 * and bitmap fonts. The packer is judged by geometry, since the exact placement is free to change.
 * Writer output is read back through the engine's own PlistReader and BitmapFont, so the tests
 * fail if writer and reader stop agreeing on the format.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/PlistReader.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/FntWriter.h"
#include "tools/assetgen/SheetWriter.h"

namespace assetgen {
namespace {

// Two rectangles are apart when a gap of at least the padding separates them on one axis. With
// padding 2, a rectangle at x 0 and 10 wide clashes with a neighbour at x 11 but not at x 12.
bool overlapsWithPadding(const PackedRect& a, const PackedRect& b, int padding) {
  return a.x < b.x + b.width + padding && b.x < a.x + a.width + padding && a.y < b.y + b.height + padding &&
         b.y < a.y + a.height + padding;
}

TEST(AtlasPacker, PlacesEveryRectangleApartAndWithinTheLimit) {
  // The fixed seed repeats the same sizes on each run with one standard library; the distribution
  // may yield others elsewhere, so nothing below relies on particular sizes.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> side(4, 220);
  std::vector<PackedRect> sizes;
  for (int i = 0; i < 150; ++i) sizes.push_back({0, 0, side(random), side(random)});
  sizes.push_back({0, 0, 1664, 40});  // one wide strip

  AtlasLayout layout;
  ASSERT_TRUE(AtlasPacker(2048, 2).pack(sizes, layout));
  ASSERT_EQ(layout.rects.size(), sizes.size());
  EXPECT_LE(layout.width, 2048);
  EXPECT_LE(layout.height, 2048);
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Results keep the input order, so rects[i] is the place for sizes[i]. Callers can match them
    // by index.
    const PackedRect& r = layout.rects[i];
    EXPECT_EQ(r.width, sizes[i].width);
    EXPECT_EQ(r.height, sizes[i].height);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, layout.width);
    EXPECT_LE(r.y + r.height, layout.height);
    for (size_t j = i + 1; j < sizes.size(); ++j) {
      EXPECT_FALSE(overlapsWithPadding(r, layout.rects[j], 2)) << i << " and " << j;
    }
  }
}

TEST(AtlasPacker, RefusesWhatCannotFit) {
  AtlasLayout layout;
  EXPECT_FALSE(AtlasPacker(2048).pack({{0, 0, 2049, 10}}, layout));
  // A rectangle without width is refused, not placed as empty.
  EXPECT_FALSE(AtlasPacker(2048).pack({{0, 0, 0, 10}}, layout));
  // Five 1024-square pictures need more than one 2048 atlas.
  EXPECT_FALSE(AtlasPacker(2048, 0).pack(std::vector<PackedRect>(5, {0, 0, 1024, 1024}), layout));
  // Four 1024 squares fill 2048 by 2048 exactly, which works only because the padding is 0.
  EXPECT_TRUE(AtlasPacker(2048, 0).pack(std::vector<PackedRect>(4, {0, 0, 1024, 1024}), layout));
}

TEST(SheetWriter, WritesTheSpriteSheetPropertyList) {
  const std::string text =
      SheetWriter::render({{"card_heart.png", 10, 20, 85, 125}, {"a&b.png", 0, 0, 4, 6}}, "items.png", 128, 256);
  EXPECT_NE(text.find("<!DOCTYPE plist"), std::string::npos);
  engine::Value root;
  // Reading the text back also proves that the & in the second name was escaped, as a bare one is
  // not valid XML.
  ASSERT_TRUE(engine::PlistReader::parse(text, root));
  const engine::ValueMap& map = root.asValueMap();
  const engine::ValueMap& frames = map.at("frames").asValueMap();
  ASSERT_EQ(frames.size(), 2u);
  const engine::ValueMap& heart = frames.at("card_heart.png").asValueMap();
  EXPECT_EQ(heart.at("frame").asString(), "{{10,20},{85,125}}");
  EXPECT_EQ(heart.at("offset").asString(), "{0,0}");
  EXPECT_FALSE(heart.at("rotated").asBool());
  EXPECT_EQ(heart.at("sourceColorRect").asString(), "{{0,0},{85,125}}");
  EXPECT_EQ(heart.at("sourceSize").asString(), "{85,125}");
  EXPECT_TRUE(frames.count("a&b.png"));  // names are escaped, not cut
  const engine::ValueMap& metadata = map.at("metadata").asValueMap();
  EXPECT_EQ(metadata.at("format").asInt(), 2);
  EXPECT_EQ(metadata.at("textureFileName").asString(), "items.png");
  EXPECT_EQ(metadata.at("size").asString(), "{128,256}");
}

TEST(FntWriter, WritesWhatTheEnginesBitmapFontReads) {
  // Declared first, so it is destroyed last, after parsed has released its reference.
  engine::AutoreleasePool pool;
  FntFont font;
  font.face = "DejaVu Sans";
  font.size = 24;
  font.lineHeight = 28;
  font.base = 22;
  font.pageWidth = 64;
  font.pageHeight = 32;
  font.pageFile = "din_24.png";
  // The second glyph's code does not fit in one byte, so wide character codes are covered too. Its
  // x of 20 and its last number, the advance of 13, are checked below.
  font.glyphs = {{'A', 0, 0, 14, 18, 1, 4, 15}, {U'\u20b9', 20, 0, 12, 18, 0, 4, 13}};
  font.kernings = {{'A', U'\u20b9', -2}};
  const std::string text = FntWriter::render(font);

  engine::RefPtr<engine::BitmapFont> parsed(engine::BitmapFont::createWithDescription(text, "test"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->getLineHeight(), 28);
  EXPECT_EQ(parsed->getBase(), 22);
  EXPECT_EQ(parsed->getScaleW(), 64);
  ASSERT_EQ(parsed->getPageFiles().size(), 1u);
  EXPECT_EQ(parsed->getPageFiles()[0], "din_24.png");
  const engine::BitmapFont::Char* rupee = parsed->findChar(0x20b9);
  ASSERT_NE(rupee, nullptr);
  EXPECT_EQ(rupee->x, 20);
  EXPECT_EQ(rupee->xAdvance, 13);
  // A negative amount must keep its sign through writing and reading.
  EXPECT_EQ(parsed->getKerning('A', 0x20b9), -2);
}

}  // namespace
}  // namespace assetgen
