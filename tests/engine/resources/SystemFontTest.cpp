#include "engine/resources/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ResourceTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/resources/SystemFontCache.h"
#include "engine/resources/TextLayout.h"

namespace engine {
namespace {

using testing::LogCapture;

TEST(SystemFontTest, NamesMapToTheShippedTypefaces) {
  EXPECT_EQ(SystemFont::fontFileForName("Helvetica-Bold"), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  EXPECT_EQ(SystemFont::fontFileForName("Arial"), "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  EXPECT_EQ(SystemFont::fontFileForName("Cooper Black"), "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
  EXPECT_EQ(SystemFont::fontFileForName("Comic Sans"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(SystemFont::fontFileForName(""), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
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

// The glyph's pixels in the atlas: white, with the coverage as alpha.
void expectInAtlas(const SystemFont& font, uint32_t codePoint, const GlyphInfo& glyph) {
  SystemFont::GlyphBitmap bitmap;
  ASSERT_TRUE(font.renderGlyph(codePoint, bitmap));
  const Texture2D* atlas = font.getAtlasTexture();
  ASSERT_NE(atlas, nullptr);
  ASSERT_EQ(glyph.page, 0);
  ASSERT_LE(glyph.textureX + bitmap.width, atlas->getPixelsWide());
  ASSERT_LE(glyph.textureY + bitmap.height, atlas->getPixelsHigh());
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint8_t coverage = bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x];
      const size_t at = (static_cast<size_t>(glyph.textureY + y) * atlas->getPixelsWide() + glyph.textureX + x) * 4;
      ASSERT_EQ(atlas->getPixels()[at + 3], coverage) << codePoint << " at " << x << "," << y;
      ASSERT_EQ(atlas->getPixels()[at], coverage);
    }
  }
}

TEST(SystemFontAtlasTest, GlyphsAreDrawnWhereTheirPlacesSayAndStayThereAsTheAtlasGrows) {
  AutoreleasePool pool;
  SystemFont* font = SystemFont::create("Cooper Black", 48);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getAtlasTexture(), nullptr);
  GlyphInfo space;
  ASSERT_TRUE(font->getGlyph(' ', space));
  EXPECT_EQ(font->getAtlasTexture(), nullptr);  // nothing to draw yet

  GlyphInfo first;
  ASSERT_TRUE(font->getGlyph('A', first));
  expectInAtlas(*font, 'A', first);
  const int firstHeight = font->getAtlasTexture()->getPixelsHigh();
  const uint64_t firstVersion = font->getAtlasTexture()->getPixelsVersion();

  std::vector<std::pair<uint32_t, GlyphInfo>> glyphs;
  for (uint32_t c = 0x21; c <= 0xff; ++c) {
    GlyphInfo glyph;
    if (c >= 0x7f && c < 0xa1) continue;
    ASSERT_TRUE(font->getGlyph(c, glyph)) << c;
    glyphs.emplace_back(c, glyph);
  }
  EXPECT_GT(font->getAtlasTexture()->getPixelsHigh(), firstHeight);
  EXPECT_GT(font->getAtlasTexture()->getPixelsVersion(), firstVersion);
  expectInAtlas(*font, 'A', first);  // drawn before the atlas grew
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const auto& [codePoint, glyph] = glyphs[i];
    expectInAtlas(*font, codePoint, glyph);
    const Rect place(glyph.textureX, glyph.textureY, glyph.width, glyph.height);
    for (size_t j = 0; j < i; ++j) {
      const GlyphInfo& other = glyphs[j].second;
      const Rect otherPlace(other.textureX, other.textureY, other.width, other.height);
      const bool apart = place.getMaxX() <= otherPlace.getMinX() || otherPlace.getMaxX() <= place.getMinX() ||
                         place.getMaxY() <= otherPlace.getMinY() || otherPlace.getMaxY() <= place.getMinY();
      ASSERT_TRUE(apart || glyph.width == 0 || other.width == 0) << codePoint << " overlaps " << glyphs[j].first;
    }
  }

  // Layout hands the same places out.
  const TextLayoutResult result = TextLayout::layout(*font, "A");
  ASSERT_EQ(result.glyphs.size(), 1u);
  EXPECT_EQ(result.glyphs[0].textureX, first.textureX);
  EXPECT_EQ(result.glyphs[0].textureY, first.textureY);
  EXPECT_EQ(result.glyphs[0].page, 0);
}

TEST(SystemFontAtlasTest, AFullAtlasStillMeasuresGlyphs) {
  AutoreleasePool pool;
  SystemFont* font = SystemFont::create("Helvetica-Bold", 200);
  ASSERT_NE(font, nullptr);
  LogCapture log;
  GlyphInfo last;
  for (uint32_t c = 'A'; c <= 'Z'; ++c) ASSERT_TRUE(font->getGlyph(c, last));
  EXPECT_TRUE(log.contains("is full"));
  EXPECT_EQ(last.page, -1);
  EXPECT_GT(last.advance, 100);
  EXPECT_EQ(font->getAtlasTexture()->getPixelsHigh(), SystemFont::kMaxAtlasHeight);
}

}  // namespace
}  // namespace engine
