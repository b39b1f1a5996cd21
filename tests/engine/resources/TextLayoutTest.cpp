/*
 * Checks line breaking, measuring, alignment and glyph placement against a small made-up font
 * whose metrics are round enough to add up by hand. testFont() describes that font as text, and
 * the fixture keeps it alive for each test. Layout turns a string and its options into lines,
 * given as byte ranges of the source, and glyph quads, with y growing upwards from the bottom of
 * the text. The last test covers the UTF-8 decoder alone and needs no font.
 */
#include "engine/resources/TextLayout.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/resources/BitmapFont.h"

namespace engine {
namespace {

// Letters advance 10 (a quad of 8 × 12, 1 right of the pen and 4 below the line top), the space
// 5, "i" 4; "AV" kerns by -3; "#" is not in the font. Lines are 20 high.
BitmapFont* testFont() {
  std::string fnt = "common lineHeight=20 base=16 scaleW=256 scaleH=256 pages=1\npage id=0 file=\"t.png\"\n";
  const auto addChar = [&fnt](int id, int advance, int width) {
    // The texture x comes from the character code, so each ASCII letter has its own place and a
    // test can tell from textureX which glyph was used. A width of 0 also gives height 0, which
    // makes the space a character that advances without drawing.
    fnt += "char id=" + std::to_string(id) + " x=" + std::to_string(id % 128) + " y=1 width=" + std::to_string(width) +
           " height=" + std::to_string(width ? 12 : 0) + " xoffset=1 yoffset=4 xadvance=" + std::to_string(advance) +
           " page=0\n";
  };
  for (int c = 'a'; c <= 'z'; ++c) addChar(c, c == 'i' ? 4 : 10, 8);
  for (int c = 'A'; c <= 'Z'; ++c) addChar(c, 10, 8);
  addChar(' ', 5, 0);
  addChar(0x20ac, 12, 8);  // €
  fnt += "kerning first=65 second=86 amount=-3\n";
  return BitmapFont::createWithDescription(fnt);
}

// `text` must be the very string that was laid out, because begin and end are byte offsets into
// it. The pieces are copied, so they may outlive it.
std::vector<std::string> lineTexts(std::string_view text, const TextLayoutResult& result) {
  std::vector<std::string> lines;
  for (const TextLine& line : result.lines) lines.emplace_back(text.substr(line.begin, line.end - line.begin));
  return lines;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  AutoreleasePool pool_;
  // Declared after the pool, which therefore already exists when the font is created and is
  // destroyed after the font's reference is released.
  RefPtr<BitmapFont> font_ = testFont();
};

TEST_F(TextLayoutTest, OneLineMeasuresAdvancesKerningAndAdditionalKerning) {
  ASSERT_TRUE(font_);
  struct Case {
    const char* text;
    float additionalKerning;
    float width;
  };
  // Additional kerning applies between neighbours only: "abc" with -2 is 30 - 2 × 2 = 26, and "AV"
  // with 2 is 20 - 3 + 2 = 19. A character without a glyph takes no width and opens no gap of its
  // own, so "a#b" with 1 is 21, not 22. A trailing space does count here. One literal is split in
  // two because "b" would otherwise be read as part of the hex escape before it.
  const Case cases[] = {
      {"", 0, 0},
      {"a", 0, 10},
      {"ab", 0, 20},
      {"AV", 0, 17},
      {"a b", 0, 25},
      {"ab ", 0, 25},
      {"ab", -2, 18},
      {"abc", -2, 26},
      {"AV", 2, 19},
      {"a#b", 0, 20},
      {"a#b", 1, 21},
      {"i€", 0, 16},
      {"a\xff"
       "b",
       0, 20},
      {"a\xe2\x82", 0, 10},  // malformed UTF-8 is skipped as U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayoutOptions options;
    options.additionalKerning = c.additionalKerning;
    const TextLayoutResult result = TextLayout::layout(*font_, c.text, options);
    EXPECT_FLOAT_EQ(result.contentSize.width, c.width);
    // Empty text has no height at all, rather than that of one empty line.
    EXPECT_FLOAT_EQ(result.contentSize.height, std::string_view(c.text).empty() ? 0 : 20);
  }
}

TEST_F(TextLayoutTest, PlacesQuadsFromTheTopLineDownwards) {
  const TextLayoutResult result = TextLayout::layout(*font_, "AV\nb");
  ASSERT_EQ(result.glyphs.size(), 3u);
  EXPECT_EQ(result.contentSize, Size(17, 40));
  // Line 0 has its top at 40; a quad's top is 4 below the line top, its left 1 right of the pen.
  EXPECT_EQ(result.glyphs[0].quad, Rect(1, 24, 8, 12));
  EXPECT_EQ(result.glyphs[1].quad, Rect(8, 24, 8, 12));  // pen 10 - 3 of kerning
  // The second line has its top at 20, so the quad's bottom is 20 - 4 - 12 = 4.
  EXPECT_EQ(result.glyphs[2].quad, Rect(1, 4, 8, 12));
  EXPECT_EQ(result.glyphs[2].line, 1u);
  EXPECT_EQ(result.glyphs[0].textureX, 'A' % 128);
  EXPECT_EQ(result.glyphs[0].textureY, 1);
  EXPECT_EQ(result.glyphs[0].page, 0);
  EXPECT_EQ(result.glyphs[1].codePoint, static_cast<uint32_t>('V'));
}

TEST_F(TextLayoutTest, ExplicitBreaksMakeLinesAndEmptyLinesCount) {
  const std::string_view text = "ab\n\nabc\n";
  const TextLayoutResult result = TextLayout::layout(*font_, text);
  // The break at the end opens one more empty line, giving four lines and a height of 4 × 20 = 80.
  EXPECT_EQ(lineTexts(text, result), (std::vector<std::string>{"ab", "", "abc", ""}));
  EXPECT_EQ(result.contentSize, Size(30, 80));
  // "\r\n" is a single break, and the "\r" adds nothing to the width.
  EXPECT_EQ(TextLayout::layout(*font_, "ab\r\ncd").contentSize, Size(20, 40));
}

// A line may fill the width exactly: "abc de" is 30 + 5 + 20 = 55 and wraps only once the limit
// drops to 54.9. A word that is too wide is cut between letters, and its remainder shares a line
// with the next word only if both fit: at 20, "c de" would need 35.
TEST_F(TextLayoutTest, WrapsBetweenWordsWithinTheFixedWidth) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // "abc" is 30 wide, "abc de" 55, "ab" 20.
  const Case cases[] = {
      {"abc de", 55, {"abc de"}},
      {"abc de", 54.9f, {"abc", "de"}},
      {"abc   de", 40, {"abc", "de"}},  // the spaces at a wrap point belong to no line
      {"abc de fg", 60, {"abc de", "fg"}},
      {"abc de fg", 20, {"ab", "c", "de", "fg"}},  // a word wider than the line is cut
      {"abcdefgh", 30, {"abc", "def", "gh"}},
      {"abcdefgh", 1, {"a", "b", "c", "d", "e", "f", "g", "h"}},
      {"ab cd\nef gh", 30, {"ab", "cd", "ef", "gh"}},
      {"  ab cd", 30, {"  ab", "cd"}},  // leading spaces of a paragraph stay
      {"ab cd  ", 50, {"ab cd  "}},     // trailing spaces never force a wrap
      {"ab abcdef", 30, {"ab", "abc", "def"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @ " + std::to_string(c.width));
    TextLayoutOptions options;
    options.width = c.width;
    const TextLayoutResult result = TextLayout::layout(*font_, c.text, options);
    EXPECT_EQ(lineTexts(c.text, result), c.lines);
    // With a fixed width the content is reported as that wide, however short the lines are.
    EXPECT_FLOAT_EQ(result.contentSize.width, c.width);
    EXPECT_FLOAT_EQ(result.contentSize.height, 20.0f * static_cast<float>(c.lines.size()));
    // Each line takes at least one letter, or a width of 1 would never get through the text; hence
    // the lower bound of 10, one letter's advance. "ab cd  " would be 55 with both trailing
    // spaces, so its line width cannot include them all and still pass at 50.
    for (const TextLine& line : result.lines) EXPECT_LE(line.width, std::max(c.width, 10.0f));
  }
}

TEST_F(TextLayoutTest, WrappedLineWidthsLeaveOutTheSpaceAtTheBreak) {
  TextLayoutOptions options;
  options.width = 40;
  options.additionalKerning = -2;
  // "abc" = 10+10+10 - 2 - 2 = 26; "de" = 18.
  const TextLayoutResult result = TextLayout::layout(*font_, "abc de", options);
  ASSERT_EQ(result.lines.size(), 2u);
  EXPECT_FLOAT_EQ(result.lines[0].width, 26);
  EXPECT_FLOAT_EQ(result.lines[1].width, 18);
  // Index 3 is "d" because the space at the break produces no glyph. The 1 is the font's xoffset
  // from a pen at 0.
  EXPECT_FLOAT_EQ(result.glyphs[3].quad.origin.x, 1);  // "d" starts its line
}

// A width of 0 means the box is as wide as the longest line, here 30, so "a" is centred at (30 -
// 10) / 2 = 10. In a box of 50 the centred lines start at (50 - 30) / 2 = 10 and (50 - 10) / 2 =
// 20.
TEST_F(TextLayoutTest, AlignsEachLineWithinTheBox) {
  struct Case {
    TextHAlignment alignment;
    float width;
    float firstLineX;
    float secondLineX;
  };
  // Lines "abc" (30) and "a" (10).
  const Case cases[] = {
      {TextHAlignment::Left, 0, 0, 0},  {TextHAlignment::Center, 0, 0, 10},   {TextHAlignment::Right, 0, 0, 20},
      {TextHAlignment::Left, 50, 0, 0}, {TextHAlignment::Center, 50, 10, 20}, {TextHAlignment::Right, 50, 20, 40},
  };
  for (const Case& c : cases) {
    // Folds both inputs into one number for the failure message: the alignment's value in the
    // hundreds, the width below.
    SCOPED_TRACE(static_cast<int>(c.alignment) * 100 + c.width);
    TextLayoutOptions options;
    options.alignment = c.alignment;
    options.width = c.width;
    const TextLayoutResult result = TextLayout::layout(*font_, "abc\na", options);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_FLOAT_EQ(result.lines[0].x, c.firstLineX);
    EXPECT_FLOAT_EQ(result.lines[1].x, c.secondLineX);
    EXPECT_FLOAT_EQ(result.glyphs.back().quad.origin.x, c.secondLineX + 1);
    EXPECT_FLOAT_EQ(result.contentSize.width, c.width > 0 ? c.width : 30);
  }
}

TEST(Utf8Test, DecodesCodePointsAndReplacesMalformedBytes) {
  const std::pair<std::string_view, std::vector<uint32_t>> cases[] = {
      {"a\xc3\xa9", {'a', 0xe9}},
      {"\xe2\x82\xb9\xe2\x82\xac", {0x20b9, 0x20ac}},
      {"\xf0\x9f\x82\xa1", {0x1f0a1}},
      {"\xc0\xaf", {0xfffd}},          // overlong
      {"\xed\xa0\x80", {0xfffd}},      // surrogate
      {"\xf4\x90\x80\x80", {0xfffd}},  // beyond U+10FFFF
      {"\x80z", {0xfffd, 'z'}},        // stray continuation
      {"\xe2\x82z", {0xfffd, 'z'}},    // cut short
      {"\xff", {0xfffd}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<uint32_t> decoded;
    // nextCodePoint moves `position` itself, so it has to consume at least one byte even of
    // malformed input or this loop would not end. A complete but forbidden sequence yields one
    // replacement for all its bytes, while one cut short leaves the "z" after it to be decoded
    // normally.
    for (size_t position = 0; position < text.size();) decoded.push_back(TextLayout::nextCodePoint(text, position));
    EXPECT_EQ(decoded, expected);
  }
}

}  // namespace
}  // namespace engine
