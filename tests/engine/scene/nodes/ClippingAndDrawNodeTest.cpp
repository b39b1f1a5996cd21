/*
 * Checks what clipping nodes and draw nodes send to the renderer. A recording renderer renders the
 * scene directly and keeps the calls of that pass, so the tests compare the sequence of call kinds
 * and then look into single calls. Clipping has to open its state, draw and close it again in a
 * fixed order, whether by stencil or by rectangle. Draw nodes are checked both through their own
 * triangle list and through the recorded call.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "NodeTestSupport.h"
#include "engine/actions/FadeTo.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

using testing::NodeTest;
using Kind = testing::RecordingRenderer::Kind;

class ClippingTest : public NodeTest {
 protected:
  // The image is written first, because the tests create their sprites from it by file name.
  ClippingTest() {
    writeSolidPng("mask.png", 16, 16);
    scene_ = director_.runEmptyScene();
  }
  Scene* scene_ = nullptr;
};

TEST_F(ClippingTest, StencilThenContentInsideTheStencilState) {
  Sprite* mask = Sprite::create("mask.png");
  ClippingNode* clip = ClippingNode::create(mask);
  clip->setAlphaThreshold(0.1f);
  clip->addChild(Sprite::create("mask.png"));
  scene_->addChild(clip);
  renderer_.render(*scene_);
  EXPECT_EQ(renderer_.kinds(), (std::vector<Kind>{Kind::BeginStencil, Kind::Triangles, Kind::StencilContent,
                                                  Kind::Triangles, Kind::EndStencil}));
  EXPECT_FLOAT_EQ(renderer_.calls[0].alphaThreshold, 0.1f);
  EXPECT_FALSE(renderer_.calls[0].inverted);
  EXPECT_EQ(mask->getParent(), nullptr);  // the stencil is not content

  clip->setInverted(true);
  // Out of range on purpose: the threshold is limited to 1, as the recorded call shows.
  clip->setAlphaThreshold(3);
  renderer_.render(*scene_);
  EXPECT_TRUE(renderer_.calls[0].inverted);
  EXPECT_FLOAT_EQ(renderer_.calls[0].alphaThreshold, 1);

  // The stencil runs its actions while the clipping node runs.
  mask->runAction(FadeTo::create(1, 0));
  director_.advance(1);
  EXPECT_EQ(mask->getOpacity(), 0);
  // Keeps the mask alive once the clipping node is gone, so that its running state can still be
  // read.
  const RefPtr<Sprite> keptMask(mask);
  clip->removeFromParent();
  EXPECT_FALSE(mask->isRunning());
}

TEST_F(ClippingTest, NoStencilOrInvisibleDrawsNoStencilState) {
  ClippingNode* clip = ClippingNode::create();
  clip->addChild(Sprite::create("mask.png"));
  scene_->addChild(clip);
  renderer_.render(*scene_);
  // Without a stencil the content is drawn unclipped, not dropped.
  EXPECT_EQ(renderer_.kinds(), std::vector<Kind>{Kind::Triangles});
  clip->setStencil(Sprite::create("mask.png"));
  clip->setVisible(false);
  renderer_.render(*scene_);
  EXPECT_TRUE(renderer_.calls.empty());
}

// A reel-like subclass with its own init and per-frame update.
class Strip : public ClippingRectangleNode {
 public:
  bool init() override {
    // The clip rectangle is in the strip's own space, so it moves with the node. A failed base
    // init must be passed on before children are added.
    if (!ClippingRectangleNode::init(Rect(0, 0, 100, 300))) return false;
    setContentSize(Size(100, 300));
    content_ = Sprite::create("mask.png");
    addChild(content_);
    scheduleUpdate();
    return true;
  }
  // Scrolls down by 60 units a second: half a second gives -30.
  void update(float dt) override { content_->setPositionY(content_->getPositionY() - 60 * dt); }
  Sprite* content_ = nullptr;
};

TEST_F(ClippingTest, RectangleClipInNodeSpaceForSubclasses) {
  Strip* strip = engine::create<Strip>();
  ASSERT_NE(strip, nullptr);
  strip->setPosition(200, 100);
  scene_->addChild(strip);
  director_.advance(0.5f);
  EXPECT_NEAR(strip->content_->getPositionY(), -30, 1e-3f);

  renderer_.render(*scene_);
  EXPECT_EQ(renderer_.kinds(), (std::vector<Kind>{Kind::PushClip, Kind::Triangles, Kind::PopClip}));
  EXPECT_EQ(renderer_.calls[0].rect, Rect(0, 0, 100, 300));
  // The rectangle is sent untransformed; the transform beside it carries the strip's position.
  EXPECT_EQ(renderer_.calls[0].transform.apply(Vec2(0, 0)), Vec2(200, 100));

  strip->setClippingEnabled(false);
  renderer_.render(*scene_);
  EXPECT_EQ(renderer_.kinds(), std::vector<Kind>{Kind::Triangles});
}

class DrawNodeTest : public NodeTest {};

// Smallest rectangle around the vertices. The starting limits are reversed so that the first
// vertex replaces them all; the list must not be empty, or the result has a negative size.
Rect boundsOf(const std::vector<DrawNode::ColoredVertex>& vertices) {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const auto& v : vertices) {
    minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

TEST_F(DrawNodeTest, PrimitivesAsColouredTriangles) {
  DrawNode* draw = DrawNode::create();
  const Color4F red(1, 0, 0, 1);
  draw->drawSegment(Vec2(10, 10), Vec2(50, 10), 2, red);
  const Rect segment = boundsOf(draw->getTriangles());
  EXPECT_TRUE(segment.origin.fuzzyEquals(Vec2(8, 8), 1e-4f));  // round ends reach the radius past each end
  // The segment is 40 long, and a radius of 2 at both ends makes 44; the thickness is twice the
  // radius, 4.
  EXPECT_TRUE(Vec2(segment.size).fuzzyEquals(Vec2(44, 4), 1e-4f));
  EXPECT_EQ(draw->getTriangles().size() % 3, 0u);

  draw->clear();
  EXPECT_TRUE(draw->getTriangles().empty());
  draw->drawSolidRect(Vec2(0, 0), Vec2(30, 20), Color4F(0, 0, 1, 0.5f));
  EXPECT_EQ(draw->getTriangles().size(), 6u);
  EXPECT_EQ(boundsOf(draw->getTriangles()), Rect(0, 0, 30, 20));

  const Vec2 pentagon[] = {{0, 0}, {10, 0}, {12, 8}, {5, 12}, {-2, 8}};
  draw->drawSolidPoly(pentagon, 5, red);
  // Shapes pile up until clear: the rectangle's 6 vertices stay, and five corners make 5 - 2 = 3
  // triangles, 9 more.
  EXPECT_EQ(draw->getTriangles().size(), 6u + 9u);
  draw->drawPolygon(pentagon, 2, red, 1, red);  // not a polygon
  EXPECT_EQ(draw->getTriangles().size(), 15u);

  Scene* scene = director_.runEmptyScene();
  scene->addChild(draw);
  draw->setOpacity(51);
  renderer_.render(*scene);
  // Both shapes go out in a single call, with the blue rectangle's vertices first.
  ASSERT_EQ(renderer_.calls.size(), 1u);
  EXPECT_EQ(renderer_.calls[0].texture, nullptr);
  // Opacity 51 is 51 / 255 = 0.2, so alpha becomes 0.5 * 0.2 * 255 = 25.5, rounded to 26.
  EXPECT_EQ(renderer_.calls[0].vertices[0].color, Color4B(0, 0, 255, 26));  // alpha 0.5 × 0.2
  EXPECT_EQ(renderer_.calls[0].blend, BlendFunc::straightAlpha());
}

}  // namespace
}  // namespace engine
