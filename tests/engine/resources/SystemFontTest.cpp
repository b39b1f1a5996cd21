#include "engine/resources/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/base/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SystemFontCache.h"
#include "engine/resources/TextLayout.h"
#include "tests/support/TemporaryDirectory.h"

namespace engine {
namespace {

TEST(SystemFontTest, NamesMapToTheTypefacesThePackageShips) {
  EXPECT_EQ(SystemFont::fontFileForName("Helvetica-Bold"), "fonts/system/DejaVuSans-Bold.ttf");
  EXPECT_EQ(SystemFont::fontFileForName("Arial"), "fonts/system/LiberationSans-Regular.ttf");
  EXPECT_EQ(SystemFont::fontFileForName("Cooper Black"), "fonts/system/DejaVuSerif-Bold.ttf");
  EXPECT_EQ(SystemFont::fontFileForName("Comic Sans"), "fonts/system/DejaVuSans.ttf");
  EXPECT_EQ(SystemFont::fontFileForName(""), "fonts/system/DejaVuSans.ttf");
}

TEST(SystemFontTest, TypefacesOpenFromTheResourceRootNotTheMachinesFonts) {
  AutoreleasePool pool;
  FileUtils* files = FileUtils::getInstance();
  const std::string root = files->getDefaultResourceRootPath();
  testing::TemporaryDirectory package;
  // A package whose "Arial" is DejaVu Sans Bold: the label must get what the package holds.
  ASSERT_TRUE(files->createDirectory(package.pathWithSlash() + "fonts/system"));
  std::string bytes;
  ASSERT_TRUE(files->readFile(root + "fonts/system/DejaVuSans-Bold.ttf", bytes, 16 << 20));
  ASSERT_TRUE(files->writeStringToFile(bytes, package.pathWithSlash() + "fonts/system/LiberationSans-Regular.ttf"));
  files->setDefaultResourceRootPath(package.pathWithSlash());
  SystemFont* swapped = SystemFont::create("Arial", 32);
  SystemFont* missing = SystemFont::create("Cooper Black", 32);
  files->setDefaultResourceRootPath(root);
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(swapped->getLineHeight(), 37) << "DejaVu Sans Bold's metrics";
  EXPECT_EQ(missing, nullptr) << "no typeface in the package: a logged failure";
  EXPECT_NE(SystemFont::create("Cooper Black", 32), nullptr);
}

TEST(SystemFontTest, MeasuresInWholeUnitsThatMatchItsOwnGlyphs) {
  AutoreleasePool pool;
  SystemFont* font = SystemFontCache::getInstance()->getFont("Helvetica-Bold", 32);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(SystemFontCache::getInstance()->getFont("Helvetica-Bold", 32), font);
  // DejaVu Sans Bold: ascender 0.928 em, descender 0.236 em, line gap included in the height.
  EXPECT_EQ(font->getAscender(), 30);
  EXPECT_EQ(font->getDescender(), -8);
  EXPECT_EQ(font->getLineHeight(), 37);

  const std::string_view text = "PLAYING 1,234";
  const TextLayoutResult result = TextLayout::layout(*font, text);
  float advances = 0;
  float kerning = 0;
  uint32_t previous = 0;
  for (size_t position = 0; position < text.size();) {
    GlyphInfo glyph;
    const uint32_t codePoint = TextLayout::nextCodePoint(text, position);
    ASSERT_TRUE(font->getGlyph(codePoint, glyph));
    EXPECT_EQ(glyph.advance, std::round(glyph.advance));
    advances += glyph.advance;
    if (previous) kerning += font->getKerning(previous, codePoint);
    previous = codePoint;
  }
  EXPECT_LT(kerning, 0);  // "LA" and "AY" pull together
  EXPECT_EQ(kerning, std::round(kerning));
  EXPECT_FLOAT_EQ(result.contentSize.width, advances + kerning);
  EXPECT_EQ(result.contentSize.height, 37);
  EXPECT_EQ(result.glyphs.size(), 12u);  // the space draws nothing

  // The glyph bitmap for the atlas has the size and place the layout used.
  SystemFont::GlyphBitmap bitmap;
  ASSERT_TRUE(font->renderGlyph('P', bitmap));
  EXPECT_FLOAT_EQ(static_cast<float>(bitmap.width), result.glyphs[0].quad.size.width);
  EXPECT_FLOAT_EQ(static_cast<float>(bitmap.height), result.glyphs[0].quad.size.height);
  EXPECT_FLOAT_EQ(static_cast<float>(bitmap.left), result.glyphs[0].quad.origin.x);
  // The glyph's top is its bearing above the baseline, which is the ascender below the line top.
  EXPECT_FLOAT_EQ(result.glyphs[0].quad.getMaxY(), 37 - 30 + static_cast<float>(bitmap.top));
  EXPECT_EQ(bitmap.coverage.size(), static_cast<size_t>(bitmap.width * bitmap.height));
  EXPECT_GT(*std::max_element(bitmap.coverage.begin(), bitmap.coverage.end()), 200);

  // Another name and size, the same text: another width; the same inputs: the same layout.
  SystemFont* arial = SystemFontCache::getInstance()->getFont("Arial", 18);
  ASSERT_NE(arial, nullptr);
  EXPECT_LT(TextLayout::layout(*arial, text).contentSize.width, result.contentSize.width);
  EXPECT_EQ(TextLayout::layout(*font, text).contentSize, result.contentSize);
}

TEST(SystemFontTest, AMissingTypefaceOrBadSizeGivesNull) {
  AutoreleasePool pool;
  EXPECT_EQ(SystemFont::createWithFile("/no/such/font.ttf", 20), nullptr);
  EXPECT_EQ(SystemFont::create("Arial", 0), nullptr);
  EXPECT_EQ(SystemFont::create("Arial", -5), nullptr);
  EXPECT_EQ(SystemFont::create("Arial", 100000), nullptr);
  SystemFont* font = SystemFont::create("Arial", 20);
  ASSERT_NE(font, nullptr);
  GlyphInfo glyph;
  EXPECT_FALSE(font->getGlyph(0x1f0a1, glyph));  // no playing-card glyphs in Liberation Sans
}

}  // namespace
}  // namespace engine
