#include "engine/scene/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "NodeTestSupport.h"
#include "engine/resources/SystemFont.h"
#include "engine/resources/SystemFontCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::NodeTest;

// Every capital advances 10 and is 8 × 12 pixels, 4 below the line's top; the space advances 5;
// "A" then "V" kerns by -3. Line height 20. Glyph c sits at ((c - 'A') * 9, 0) of a 256 × 32 page.
std::string testFont() {
  std::string fnt =
      "info face=\"Test\" size=20\ncommon lineHeight=20 base=16 scaleW=256 scaleH=32 pages=1\n"
      "page id=0 file=\"test.png\"\nchars count=27\n"
      "char id=32 x=0 y=20 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n";
  for (char c = 'A'; c <= 'Z'; ++c) {
    fnt += "char id=" + std::to_string(static_cast<int>(c)) + " x=" + std::to_string((c - 'A') * 9) +
           " y=0 width=8 height=12 xoffset=1 yoffset=4 xadvance=10 page=0 chnl=15\n";
  }
  return fnt + "kernings count=1\nkerning first=65 second=86 amount=-3\n";
}

class LabelTest : public NodeTest {
 protected:
  LabelTest() {
    write("fonts/test.fnt", testFont());
    writeSolidPng("fonts/test.png", 256, 32);
  }
};

TEST_F(LabelTest, BitmapContentSizesAfterWrapAlignmentAndKerning) {
  struct Case {
    const char* text;
    float width;
    float kerning;
    Size size;
  };
  const Case cases[] = {
      {"AB", 0, 0, {20, 20}},
      {"AV", 0, 0, {17, 20}},         // the kerning pair
      {"ABC", 0, -2, {26, 20}},       // additional kerning between neighbours
      {"AB\nABC", 0, 0, {30, 40}},    // explicit line break: the widest line
      {"AB AB AB", 35, 0, {35, 60}},  // wraps between words, the fixed width stays
      {"AB AB AB", 50, 0, {50, 40}},
      {"ABCDEFGH", 35, 0, {35, 60}},  // a word longer than the line is cut between letters
      {"", 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label* label = Label::createWithBMFont("fonts/test.fnt", c.text, TextHAlignment::Left, c.width);
    ASSERT_NE(label, nullptr);
    label->setAdditionalKerning(c.kerning);
    EXPECT_EQ(label->getContentSize(), c.size);
  }
}

TEST_F(LabelTest, SettersRelayoutAtOnceAndScaleShowsInTheBox) {
  Label* label = Label::createWithBMFont("fonts/test.fnt", "AB");
  label->setString("ABCD");
  EXPECT_EQ(label->getContentSize(), Size(40, 20));
  label->setWidth(25);
  EXPECT_EQ(label->getContentSize(), Size(25, 40));
  EXPECT_EQ(label->getStringNumLines(), 2u);
  label->setScale(1.5f);
  EXPECT_FLOAT_EQ(label->getBoundingBox().size.width, 37.5f);
  EXPECT_FLOAT_EQ(label->getBoundingBox().size.height, 60);
}

TEST_F(LabelTest, AlignmentPlacesLinesWithinTheWidth) {
  Label* label = Label::createWithBMFont("fonts/test.fnt", "AB", TextHAlignment::Right, 50);
  // The first glyph's quad starts at its x offset (1) right of the line's start, 50 - 20 = 30.
  const std::vector<Label::GlyphBatch>& batches = label->getGlyphBatches();
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].vertices.size(), 12u);
  EXPECT_FLOAT_EQ(batches[0].vertices[0].position.x, 31);
  label->setAlignment(TextHAlignment::Center);
  EXPECT_FLOAT_EQ(label->getGlyphBatches()[0].vertices[0].position.x, 16);
}

TEST_F(LabelTest, GlyphQuadsSampleThePageAndTheShadowIsDrawnFirst) {
  Scene* scene = director_.runEmptyScene();
  Label* label = Label::createWithBMFont("fonts/test.fnt", "C");
  label->setColor(Color3B(255, 255, 0));
  label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
  scene->addChild(label);
  const Label::GlyphBatch& glyphs = label->getGlyphBatches().at(0);
  // "C": pixels (18, 0) to (26, 12) of the page; quad from (1, 4) to (9, 16) in node space (y up).
  const TexturedVertex& bottomLeft = glyphs.vertices[0];
  EXPECT_EQ(bottomLeft.position, Vec2(1, 4));
  EXPECT_TRUE(bottomLeft.texCoord.fuzzyEquals(Vec2(18.0f / 256, 12.0f / 32), 1e-6f));
  EXPECT_EQ(bottomLeft.color, Color4B(255, 255, 0, 255));
  const Label::GlyphBatch& shadow = label->getShadowBatches().at(0);
  EXPECT_EQ(shadow.vertices[0].position, Vec2(3, 2));
  EXPECT_EQ(shadow.vertices[0].color, Color4B(0, 0, 0, 255));

  renderer_.render(*scene);
  ASSERT_EQ(renderer_.calls.size(), 2u);
  EXPECT_EQ(renderer_.calls[0].vertices[0].position, Vec2(3, 2));
  EXPECT_EQ(renderer_.calls[1].texture, glyphs.texture);
  EXPECT_EQ(label->getContentSize(), Size(10, 20));  // the shadow does not change the size
}

TEST_F(LabelTest, MissingOrBrokenFontsGiveNull) {
  EXPECT_EQ(Label::createWithBMFont("fonts/nothing.fnt", "A"), nullptr);
  write("fonts/broken.fnt", "info face=\"Broken\" size=20\ncommon lineHeight=20");
  EXPECT_EQ(Label::createWithBMFont("fonts/broken.fnt", "A"), nullptr);
}

TEST_F(LabelTest, SystemFontsMeasureAsTheirLayoutAndDrawFromTheAtlas) {
  shipSystemFonts();
  Label* label = Label::createWithSystemFont("Hi there", "Helvetica-Bold", 30);
  ASSERT_NE(label, nullptr);
  SystemFont* font = SystemFontCache::getInstance()->getFont("Helvetica-Bold", 30);
  const TextLayoutResult expected = TextLayout::layout(*font, "Hi there");
  EXPECT_EQ(label->getContentSize(), expected.contentSize);
  EXPECT_EQ(label->getContentSize().height, font->getLineHeight());
  EXPECT_GT(label->getContentSize().width, 60);

  // A fixed width wraps; a fixed height keeps the text at the top of the box.
  Label* boxed = Label::createWithSystemFont("Hi there", "Arial", 20, Size(60, 100), TextHAlignment::Center);
  SystemFont* arial = SystemFontCache::getInstance()->getFont("Arial", 20);
  EXPECT_EQ(boxed->getContentSize(), Size(60, 100));
  EXPECT_EQ(boxed->getStringNumLines(), 2u);
  for (const TexturedVertex& v : boxed->getGlyphBatches().at(0).vertices) {
    EXPECT_GE(v.position.y, 100 - 2 * arial->getLineHeight() - 1);
  }

  // The atlas holds the glyph's coverage where its quad samples: the middle of the "H" stem is inked.
  const Label::GlyphBatch& batch = label->getGlyphBatches().at(0);
  Texture2D* atlas = batch.texture;
  ASSERT_NE(atlas, nullptr);
  const TexturedVertex& bottomLeft = batch.vertices[0];
  const TexturedVertex& topRight = batch.vertices[5];
  const int x = static_cast<int>((bottomLeft.texCoord.x + (topRight.texCoord.x - bottomLeft.texCoord.x) * 0.15f) *
                                 atlas->getPixelsWide());
  const int y = static_cast<int>((topRight.texCoord.y + bottomLeft.texCoord.y) / 2 * atlas->getPixelsHigh());
  EXPECT_GT(atlas->getPixels()[(static_cast<size_t>(y) * atlas->getPixelsWide() + x) * 4 + 3], 128);
}

}  // namespace
}  // namespace engine
