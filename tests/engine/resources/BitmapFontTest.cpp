/*
 * Checks how a text font description becomes a BitmapFont, and how BitmapFontCache loads such a
 * font with its page textures. The parser tests start from one valid description and change a
 * single detail per case, so a refusal can be traced to that detail. The cache tests write the
 * same description and its page images into a temporary folder. They then follow the path from
 * FileUtils through TextureCache to the font, and check what stays alive or is forgotten
 * afterwards.
 */
#include "engine/resources/BitmapFont.h"

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/resources/BitmapFontCache.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempDir;

// The glyphs fit their 64x32 pages exactly or closely: glyph 8377 spans x 30 to 64 and y 0 to 32,
// and glyph 65 ends at y 2 + 28 = 30. The bounds cases below rely on these numbers, so changing a
// glyph or the scale can stop them from testing the edge. The face name holds a space, which makes
// the quotes matter when a line is split.
const char* const kFont =
    "info face=\"DIN Condensed\" size=40 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=0,0,0,0 spacing=1,1\r\n"
    "common lineHeight=48 base=38 scaleW=64 scaleH=32 pages=2 packed=0\r\n"
    "page id=0 file=\"din_40_0.png\"\r\n"
    "page id=1 file=\"din_40_1.png\"\r\n"
    "chars count=3\r\n"
    "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=9     page=0  "
    "chnl=15\r\n"
    "char id=65   x=1     y=2     width=20    height=28    xoffset=-1    yoffset=10    xadvance=19    page=0  "
    "chnl=15\r\n"
    "char id=8377 x=30    y=0     width=34    height=32    xoffset=2     yoffset=6     xadvance=36    page=1  "
    "chnl=15\r\n"
    "kernings count=1\r\n"
    "kerning first=65 second=8377 amount=-2\r\n";

TEST(BitmapFontTest, ReadsMetricsGlyphsPagesAndKerning) {
  RefPtr<BitmapFont> font = BitmapFont::createWithDescription(kFont);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->getFace(), "DIN Condensed");
  EXPECT_EQ(font->getSize(), 40);
  EXPECT_EQ(font->getLineHeight(), 48);
  EXPECT_EQ(font->getBase(), 38);
  // The names come back as written, in page id order and without a folder; the cache adds the
  // folder when it loads them.
  EXPECT_EQ(font->getPageFiles(), (std::vector<std::string>{"din_40_0.png", "din_40_1.png"}));
  EXPECT_EQ(font->getCharCount(), 3u);

  GlyphInfo rupee;
  // 0x20b9 is 8377, the id written in decimal in the description.
  ASSERT_TRUE(font->getGlyph(0x20b9, rupee));
  EXPECT_EQ(rupee.advance, 36);
  EXPECT_EQ(rupee.xOffset, 2);
  EXPECT_EQ(rupee.yOffset, 6);
  EXPECT_EQ(rupee.width, 34);
  EXPECT_EQ(rupee.height, 32);
  EXPECT_EQ(rupee.page, 1);
  EXPECT_EQ(rupee.textureX, 30);
  EXPECT_EQ(rupee.textureY, 0);
  GlyphInfo missing;
  EXPECT_FALSE(font->getGlyph('B', missing));

  EXPECT_EQ(font->getKerning('A', 0x20b9), -2);
  // A kerning pair is ordered, so the reversed pair has no entry and gives 0.
  EXPECT_EQ(font->getKerning(0x20b9, 'A'), 0);
}

// Replaces the first match and leaves the rest alone. If the pattern is not found, the text comes
// back unchanged; the font would then load and the case would fail, so a stale pattern does not go
// unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Each case must give null and exactly one log line that names the file, so a rejected font can be
// found from the log. The cuts at line ends leave well-formed lines, and there the declared counts
// reveal the loss: before "char id=65" just one of three glyphs is left. The moved glyphs miss by
// little: 31 + 34 = 65 exceeds the width of 64, and 5 + 28 = 33 exceeds the height of 32. Code
// point 1114112 is 0x110000, one past the last Unicode value.
TEST(BitmapFontTest, TruncatedOrLyingDescriptionsGiveNullAndALog) {
  const std::string font = kFont;
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a font", "\x89PNG\r\n"},
      {"cut before the glyphs", font.substr(0, font.find("char id=65"))},
      {"cut inside a glyph", font.substr(0, font.find("xadvance=19"))},
      {"cut before the kerning", font.substr(0, font.find("kerning first"))},
      {"no common line", replaced(font, "common", "uncommon")},
      {"two common lines",
       replaced(font, "page id=0", "common lineHeight=1 base=1 scaleW=1 scaleH=1 pages=1\npage id=0")},
      {"zero line height", replaced(font, "lineHeight=48", "lineHeight=0")},
      {"glyph count", replaced(font, "chars count=3", "chars count=4")},
      {"kerning count", replaced(font, "kernings count=1", "kernings count=0")},
      {"glyph outside its page", replaced(font, "x=30 ", "x=31 ")},
      {"glyph below its page", replaced(font, "y=2 ", "y=5 ")},
      {"negative width", replaced(font, "width=20", "width=-20")},
      {"unknown page", replaced(font, "page=1", "page=2")},
      {"page not named", replaced(font, "page id=1 file=\"din_40_1.png\"", "")},
      {"page named twice", replaced(font, "page id=1", "page id=0")},
      {"page beyond the count", replaced(font, "page id=1", "page id=2")},
      {"page outside the folder", replaced(font, "din_40_1.png", "../din_40_1.png")},
      {"absolute page", replaced(font, "din_40_1.png", "/etc/din_40_1.png")},
      {"unterminated quote", replaced(font, "\"din_40_1.png\"", "\"din_40_1.png")},
      {"number with junk", replaced(font, "xadvance=36", "xadvance=36px")},
      {"huge number", replaced(font, "xadvance=36", "xadvance=99999999999999")},
      {"code point beyond unicode", replaced(font, "id=8377", "id=1114112")},
      {"too large", std::string(BitmapFont::kMaxBytes + 1, ' ')},
  };
  for (const auto& [name, description] : cases) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_EQ(BitmapFont::createWithDescription(description, "din_40.fnt"), nullptr);
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("din_40.fnt"), std::string::npos) << log.lines()[0];
  }
}

// Members are built in declaration order and destroyed in reverse. The file utilities must precede
// the texture cache, and both must precede the font cache, since the constructors receive them.
// The pool comes first, so it outlives both caches.
class BitmapFontCacheTest : public ::testing::Test {
 protected:
  BitmapFontCacheTest() : textures_(files_), fonts_(files_, textures_) {
    files_.setDefaultResourceRootPath(root_.path());
  }

  AutoreleasePool pool_;
  TempDir root_;
  FileUtils files_;
  TextureCache textures_;
  BitmapFontCache fonts_;
};

TEST_F(BitmapFontCacheTest, LoadsThePagesBesideTheFontOnce) {
  root_.write("fonts/din_40.fnt", kFont);
  root_.write("fonts/din_40_0.png", solidPng(64, 32));
  root_.write("fonts/din_40_1.png", solidPng(64, 32));
  BitmapFont* font = fonts_.getFont("fonts/din_40.fnt");
  ASSERT_NE(font, nullptr);
  // The page name in the description is relative to the font's own folder, so the texture is found
  // under "fonts/".
  EXPECT_EQ(font->getPageTexture(1), textures_.getTextureForKey("fonts/din_40_1.png"));
  // Pages are numbered from 0, so with two pages index 2 is already out of range.
  EXPECT_EQ(font->getPageTexture(2), nullptr);
  EXPECT_EQ(fonts_.getFont("fonts/din_40.fnt"), font);
  EXPECT_EQ(fonts_.getFontCount(), 1u);

  // The font keeps its pages when unused textures are dropped.
  pool_.clear();
  textures_.removeUnusedTextures();
  EXPECT_EQ(textures_.getTextureCount(), 2u);
}

TEST_F(BitmapFontCacheTest, AMissingFontOrPageGivesNull) {
  root_.write("fonts/din_40.fnt", kFont);
  root_.write("fonts/din_40_0.png", solidPng(64, 32));
  LogCapture log;
  EXPECT_EQ(fonts_.getFont("fonts/missing.fnt"), nullptr);
  EXPECT_EQ(fonts_.getFont("fonts/din_40.fnt"), nullptr);
  // The first page exists, so the failure comes from the second one, and the log must name it.
  EXPECT_TRUE(log.contains("din_40_1.png"));
  EXPECT_EQ(fonts_.getFontCount(), 0u);
  // Not remembered: the page arrives with a pack, and the font loads.
  root_.write("fonts/din_40_1.png", solidPng(64, 32));
  EXPECT_NE(fonts_.getFont("fonts/din_40.fnt"), nullptr);
}

}  // namespace
}  // namespace engine
