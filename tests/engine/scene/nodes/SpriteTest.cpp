/*
 * Checks the size, corner positions, texture coordinates and colours of sprites made from sheet
 * frames, image files and texture regions. The fixture writes a 64 by 64 sheet with a plain, a
 * trimmed and a rotated frame. The tests find a vertex by its node position, so they do not depend
 * on the order in which a sprite lists its vertices. What is really drawn is read back from the
 * recording renderer.
 */
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include "NodeTestSupport.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using testing::NodeTest;
using testing::RecordingRenderer;

// Side of the sheet in pixels, which turns pixel positions into texture coordinates from 0 to 1.
// It has to match the image the fixture writes.
constexpr float kTexture = 64;

// Node space grows upwards and texture pixels grow downwards, so an upright frame has the larger
// texture y at its bottom-left corner.
struct FrameCase {
  const char* name;
  Size contentSize;
  Vec2 bottomLeft, topRight;      // node space
  Vec2 uvBottomLeft, uvTopRight;  // texture pixels
};

class SpriteTest : public NodeTest {
 protected:
  SpriteTest() {
    writeSolidPng("sheet.png", 64, 64);
    loadSheet("sheet.plist", "sheet.png",
              {{"plain.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}"},
               {"trimmed.png", "{{10,20},{8,6}}", false, "{2,-1}", "{20,10}"},
               {"rotated.png", "{{30,0},{8,6}}", true, "{0,0}", "{8,6}"}});
  }
};

// Returns the first vertex at the position. Without a match it records a failure and returns the
// first vertex, so the list must not be empty.
const TexturedVertex& at(const std::vector<TexturedVertex>& vertices, const Vec2& position) {
  for (const TexturedVertex& v : vertices) {
    if (v.position.fuzzyEquals(position, 1e-4f)) return v;
  }
  ADD_FAILURE() << "no vertex at " << position.x << "," << position.y;
  return vertices.front();
}

TEST_F(SpriteTest, FramesShowTheirOriginalSizeAndTheirTexturePart) {
  // For the trimmed frame, an 8 by 6 region centred in 20 by 10 starts at (6, 2). The offset (2,
  // -1) moves it to (8, 1), so it ends at (16, 7).
  const FrameCase cases[] = {
      {"plain.png", {20, 10}, {0, 0}, {20, 10}, {0, 10}, {20, 0}},
      {"trimmed.png", {20, 10}, {8, 1}, {16, 7}, {10, 26}, {18, 20}},
      // Stored turned clockwise: the picture's bottom-left corner is the region's top-left.
      {"rotated.png", {8, 6}, {0, 0}, {8, 6}, {30, 0}, {36, 8}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* sprite = Sprite::createWithSpriteFrameName(c.name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), c.contentSize);
    EXPECT_EQ(sprite->getSpriteFrame()->getOriginalSize(), c.contentSize);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    const std::vector<TexturedVertex>& vertices = sprite->getVertices();
    // Two triangles of three vertices each.
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_TRUE(at(vertices, c.bottomLeft).texCoord.fuzzyEquals(c.uvBottomLeft / kTexture, 1e-6f));
    EXPECT_TRUE(at(vertices, c.topRight).texCoord.fuzzyEquals(c.uvTopRight / kTexture, 1e-6f));
  }
}

TEST_F(SpriteTest, MissingFramesAndFilesGiveNull) {
  EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
  EXPECT_EQ(Sprite::create("nothing.png"), nullptr);
  EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
  Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
  // A failed change keeps the old frame, so the size below is still that of plain.png.
  EXPECT_FALSE(sprite->setSpriteFrame("nothing.png"));
  EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
}

TEST_F(SpriteTest, FilesAndTextureRegionsThroughTheTextureCache) {
  writeSolidPng("pictures/strip.png", 40, 16);
  Sprite* whole = Sprite::create("pictures/strip.png");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getContentSize(), Size(40, 16));
  Texture2D* texture = TextureCache::getInstance()->getTextureForKey("pictures/strip.png");
  EXPECT_EQ(whole->getTexture(), texture);

  // A region from the top-left corner: 10 pixels from the left, 4 from the top.
  Sprite* strip = Sprite::createWithTexture(texture, Rect(10, 4, 20, 8));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->getContentSize(), Size(20, 8));
  const std::vector<TexturedVertex>& vertices = strip->getVertices();
  // The region covers rows 4 to 12 from the top, so its bottom edge is at 12/16 and its top edge
  // at 4/16.
  EXPECT_TRUE(at(vertices, Vec2(0, 0)).texCoord.fuzzyEquals(Vec2(10.0f / 40, 12.0f / 16), 1e-6f));
  EXPECT_TRUE(at(vertices, Vec2(20, 8)).texCoord.fuzzyEquals(Vec2(30.0f / 40, 4.0f / 16), 1e-6f));

  // Choosing another region also resizes the sprite.
  strip->setTextureRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(strip->getContentSize(), Size(5, 5));
}

TEST_F(SpriteTest, TintAndOpacityReachTheVerticesPremultiplied) {
  Scene* scene = director_.runEmptyScene();
  Node* parent = Node::create();
  parent->setCascadeOpacityEnabled(true);
  parent->setOpacity(128);
  scene->addChild(parent);
  Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
  // With opacity 128 the blue part becomes 100 * 128 / 255 = 50.2, stored as 50.
  sprite->setColor(Color3B(255, 0, 100));
  parent->addChild(sprite);
  // Displayed opacity 128 * 255 / 255 = 128; colours scaled by it for the premultiplied texture.
  EXPECT_EQ(sprite->getVertices().front().color, Color4B(128, 0, 50, 128));

  // A sprite with opacity 0 stays in the scene but gives the renderer no call.
  sprite->setOpacity(0);
  renderer_.render(*scene);
  EXPECT_TRUE(renderer_.calls.empty());

  sprite->setOpacity(255);
  // The frame is 20 by 10, so the corner is expected at 100 - 10 = 90 and 50 - 5 = 45.
  sprite->setPosition(100, 50);
  renderer_.render(*scene);
  ASSERT_EQ(renderer_.calls.size(), 1u);
  const RecordingRenderer::Call& call = renderer_.calls.front();
  EXPECT_EQ(call.texture, sprite->getTexture());
  EXPECT_EQ(call.blend, BlendFunc::premultiplied());
  // Anchor in the middle: node (0, 0) lands at the position minus half the size.
  EXPECT_EQ(call.transform.apply(Vec2(0, 0)), Vec2(90, 45));
}

}  // namespace
}  // namespace engine
