#include "engine/scene/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NodeTestSupport.h"

namespace engine {
namespace {

using testing::NodeTest;

// One slice as drawn: where it lies in node space and which texture pixels it shows.
struct Slice {
  Rect place;
  Rect pixels;  // texture pixels, from the top-left corner
};

std::vector<Slice> slicesOf(const std::vector<TexturedVertex>& vertices, const Size& texture) {
  std::vector<Slice> slices;
  for (size_t i = 0; i + 6 <= vertices.size(); i += 6) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    float minU = 1e9f, minV = 1e9f, maxU = -1e9f, maxV = -1e9f;
    for (size_t k = i; k < i + 6; ++k) {
      const TexturedVertex& v = vertices[k];
      minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
      minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
      minU = std::min(minU, v.texCoord.x), maxU = std::max(maxU, v.texCoord.x);
      minV = std::min(minV, v.texCoord.y), maxV = std::max(maxV, v.texCoord.y);
    }
    slices.push_back({Rect(minX, minY, maxX - minX, maxY - minY),
                      Rect(minU * texture.width, minV * texture.height, (maxU - minU) * texture.width,
                           (maxV - minV) * texture.height)});
  }
  return slices;
}

bool near(const Rect& a, const Rect& b) {
  return a.origin.fuzzyEquals(b.origin, 1e-3f) && Vec2(a.size).fuzzyEquals(Vec2(b.size), 1e-3f);
}

class Scale9SpriteTest : public NodeTest {
 protected:
  Scale9SpriteTest() {
    writeSolidPng("ui.png", 64, 64);
    // A 30 × 20 picture at (2, 3) of the texture.
    loadSheet("ui.plist", "ui.png",
              {{"panel.png", "{{2,3},{30,20}}", false, "{0,0}", "{30,20}"},
               // The same picture stored turned clockwise: 20 wide and 30 high at (2, 30).
               {"turned.png", "{{2,30},{30,20}}", true, "{0,0}", "{30,20}"}});
  }
};

// Insets (10, 5, 10, 10): left cap 10, right cap 10, top cap 5, bottom cap 5.
TEST_F(Scale9SpriteTest, SlicesFillThePreferredSize) {
  struct Case {
    Size size;
    std::vector<float> columns;  // slice edges along x, node space
    std::vector<float> rows;     // along y
  };
  const Case cases[] = {
      {{30, 20}, {0, 10, 20, 30}, {0, 5, 15, 20}},
      {{100, 40}, {0, 10, 90, 100}, {0, 5, 35, 40}},
      // Narrower than both caps: they shrink to 15/20 and the centre column goes.
      {{15, 40}, {0, 7.5f, 15}, {0, 5, 35, 40}},
      {{100, 6}, {0, 10, 90, 100}, {0, 3, 6}},
  };
  Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 5, 10, 10));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.columns));
    sprite->setPreferredSize(c.size);
    EXPECT_EQ(sprite->getContentSize(), c.size);
    const std::vector<Slice> slices = slicesOf(sprite->getVertices(), Size(64, 64));
    ASSERT_EQ(slices.size(), (c.columns.size() - 1) * (c.rows.size() - 1));
    size_t index = 0;
    for (size_t row = 0; row + 1 < c.rows.size(); ++row) {
      for (size_t column = 0; column + 1 < c.columns.size(); ++column, ++index) {
        const Rect expected(c.columns[column], c.rows[row], c.columns[column + 1] - c.columns[column],
                            c.rows[row + 1] - c.rows[row]);
        EXPECT_TRUE(near(slices[index].place, expected)) << "slice " << index;
      }
    }
  }
}

TEST_F(Scale9SpriteTest, CornersKeepTheirPixelsAndTheCentreStretches) {
  Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 5, 10, 10));
  sprite->setPreferredSize(Size(100, 40));
  const std::vector<Slice> slices = slicesOf(sprite->getVertices(), Size(64, 64));
  ASSERT_EQ(slices.size(), 9u);
  // Bottom-left corner: the picture's bottom 5 rows, left 10 columns (texture rows 18..23).
  EXPECT_TRUE(near(slices[0].pixels, Rect(2, 18, 10, 5)));
  // Centre: picture columns 10..20 and rows 5..15 from the top, stretched to 80 × 30.
  EXPECT_TRUE(near(slices[4].pixels, Rect(12, 8, 10, 10)));
  EXPECT_TRUE(near(slices[4].place, Rect(10, 5, 80, 30)));
  // Top-right corner.
  EXPECT_TRUE(near(slices[8].pixels, Rect(22, 3, 10, 5)));
}

TEST_F(Scale9SpriteTest, RotatedFramesSliceThePictureNotTheStorage) {
  Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName("turned.png", Rect(10, 5, 10, 10));
  sprite->setPreferredSize(Size(100, 40));
  const std::vector<Slice> slices = slicesOf(sprite->getVertices(), Size(64, 64));
  ASSERT_EQ(slices.size(), 9u);
  EXPECT_TRUE(near(slices[0].place, Rect(0, 0, 10, 5)));
  // The picture's bottom-left corner (10 × 5) lies at the storage's top-left, 5 wide and 10 high.
  EXPECT_TRUE(near(slices[0].pixels, Rect(2, 30, 5, 10)));
  EXPECT_TRUE(near(slices[4].pixels, Rect(7, 40, 10, 10)));
}

TEST_F(Scale9SpriteTest, TintOpacityAnchorAndRotationAsAnyNode) {
  Scale9Sprite* segment = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 5, 10, 10));
  segment->setPreferredSize(Size(50, 20));
  segment->setAnchorPoint(Vec2(5.0f / 50, 0.5f));
  segment->setPosition(100, 100);
  segment->setRotation(-90);  // counter-clockwise: the segment points up
  segment->setColor(Color3B(0, 255, 0));
  segment->setOpacity(51);
  EXPECT_EQ(segment->getVertices().front().color, Color4B(0, 51, 0, 51));
  const AffineTransform& transform = segment->getNodeToParentTransform();
  EXPECT_TRUE(transform.apply(Vec2(5, 10)).fuzzyEquals(Vec2(100, 100), 1e-4f));
  EXPECT_TRUE(transform.apply(Vec2(50, 10)).fuzzyEquals(Vec2(100, 145), 1e-4f));
}

TEST_F(Scale9SpriteTest, MissingFrameGivesNull) {
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nothing.png", Rect(1, 1, 1, 1)), nullptr);
  EXPECT_EQ(Scale9Sprite::create("nothing.png", Rect(1, 1, 1, 1)), nullptr);
}

}  // namespace
}  // namespace engine
