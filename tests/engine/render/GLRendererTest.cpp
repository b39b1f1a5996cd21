#include "engine/render/GLRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/resources/Texture2D.h"
#include "engine/scene/ShaderProgram.h"

namespace engine {
namespace {

// Frames of 128 x 96 pixels with a design size of the same numbers, so that a design unit is a
// pixel and probes can name exact spots. Colours are checked within a small tolerance, as
// rasterisers round.
class GLRendererTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;

  void SetUp() override {
    context_ = OffscreenGLContext::create(kWidth, kHeight);
    ASSERT_TRUE(context_) << "no offscreen OpenGL context on this machine";
    renderer_ = GLRenderer::create(&OffscreenGLContext::procAddress);
    ASSERT_TRUE(renderer_);
    renderer_->setTarget(context_->framebuffer(), kWidth, kHeight);
    renderer_->setClearColor(Color4F(0, 0, 0, 1));
  }
  void TearDown() override {
    renderer_.reset();
    context_.reset();
  }

  void begin() { renderer_->beginFrame(Size(kWidth, kHeight)); }
  CapturedFrame end() {
    renderer_->endFrame();
    return renderer_->captureFrame();
  }
  // Design point (x, y from the bottom-left) in the captured frame.
  static Color4B at(const CapturedFrame& frame, int x, int y) { return frame.pixelAt(x, kHeight - 1 - y); }

  void rect(float x, float y, float w, float h, const Color4F& color) {
    renderer_->drawSolidRect(AffineTransform::IDENTITY, Rect(x, y, w, h), color);
  }
  void quad(const Texture2D* texture, const Rect& r, const Color4B& color = Color4B(255, 255, 255, 255),
            const ShaderProgram* program = nullptr, BlendFunc blend = BlendFunc::premultiplied()) {
    const float x0 = r.getMinX(), y0 = r.getMinY(), x1 = r.getMaxX(), y1 = r.getMaxY();
    const TexturedVertex v[6] = {{{x0, y0}, {0, 1}, color}, {{x1, y0}, {1, 1}, color}, {{x0, y1}, {0, 0}, color},
                                 {{x0, y1}, {0, 0}, color}, {{x1, y0}, {1, 1}, color}, {{x1, y1}, {1, 0}, color}};
    renderer_->drawTriangles(AffineTransform::IDENTITY, texture, v, 6, blend, program);
  }

  std::unique_ptr<OffscreenGLContext> context_;
  std::unique_ptr<GLRenderer> renderer_;
};

::testing::AssertionResult near(const Color4B& actual, int r, int g, int b, int tolerance = 3) {
  if (std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance &&
      std::abs(actual.b - b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                       << "), want (" << r << ", " << g << ", " << b << ")";
}

RefPtr<Texture2D> texture(int w, int h, std::vector<uint8_t> rgba, bool nearest = true) {
  RefPtr<Texture2D> t = Texture2D::createWithPixels(w, h, std::move(rgba), true);
  if (nearest) t->setAliasTexParameters();
  return t;
}

TEST_F(GLRendererTest, SolidRectsBlendPremultipliedOverWhatIsDrawnBottomUp) {
  begin();
  rect(0, 0, 64, 48, Color4F(1, 0, 0, 1));
  rect(32, 24, 64, 48, Color4F(0, 0, 1, 0.5f));
  const CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 10, 10), 255, 0, 0));    // red alone, at the bottom-left
  EXPECT_TRUE(near(at(frame, 40, 30), 128, 0, 128));  // half blue over red
  EXPECT_TRUE(near(at(frame, 80, 60), 0, 0, 128));    // half blue over the clear colour
  EXPECT_TRUE(near(at(frame, 120, 90), 0, 0, 0));     // untouched
  EXPECT_TRUE(near(at(frame, 10, 60), 0, 0, 0));      // above the red: y grows upwards
}

TEST_F(GLRendererTest, TexturesSampleFromTheTopLeftAndTakeTheVertexTint) {
  // 2 x 2: top row red, green; bottom row blue, white.
  RefPtr<Texture2D> t = texture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  begin();
  quad(t.get(), Rect(0, 0, 64, 64));
  quad(t.get(), Rect(64, 0, 64, 64), Color4B(128, 255, 255, 255));  // red channel halved
  const CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 16, 48), 255, 0, 0));
  EXPECT_TRUE(near(at(frame, 48, 48), 0, 255, 0));
  EXPECT_TRUE(near(at(frame, 16, 16), 0, 0, 255));
  EXPECT_TRUE(near(at(frame, 48, 16), 255, 255, 255));
  EXPECT_TRUE(near(at(frame, 112, 16), 128, 255, 255));
  EXPECT_EQ(renderer_->lastFrameStats().drawCalls, 1u);  // same texture and state: one batch
}

TEST_F(GLRendererTest, PremultipliedOpacityAndStraightPrimitivesGiveTheSameColour) {
  RefPtr<Texture2D> white = texture(1, 1, {255, 255, 255, 255});
  begin();
  rect(0, 0, 128, 96, Color4F(0, 0, 1, 1));
  // A sprite at half opacity: the node multiplies the tint by the opacity.
  quad(white.get(), Rect(0, 0, 64, 96), Color4B(128, 128, 128, 128));
  // A primitive with a straight colour of the same opacity.
  quad(nullptr, Rect(64, 0, 64, 96), Color4B(255, 255, 255, 128), nullptr, BlendFunc::straightAlpha());
  const CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 32, 48), 128, 128, 255));
  EXPECT_TRUE(near(at(frame, 96, 48), 128, 128, 255));
}

TEST_F(GLRendererTest, BatchesBreakOnlyWhereTextureBlendOrClipChange) {
  RefPtr<Texture2D> a = texture(1, 1, {255, 0, 0, 255});
  RefPtr<Texture2D> b = texture(1, 1, {0, 255, 0, 255});
  struct Case {
    const char* name;
    std::vector<int> textures;  // 0: a, 1: b, 2: untextured primitive
    size_t drawCalls;
  };
  const Case cases[] = {
      {"one texture", {0, 0, 0, 0, 0, 0}, 1},
      {"two textures alternating", {0, 1, 0, 1}, 4},
      {"two textures in runs", {0, 0, 1, 1, 1}, 2},
      {"primitives between layers", {2, 2, 2}, 1},
  };
  for (const Case& c : cases) {
    begin();
    for (int i : c.textures) {
      if (i == 2) {
        rect(0, 0, 10, 10, Color4F(1, 1, 1, 1));
        quad(nullptr, Rect(0, 0, 5, 5), Color4B(255, 0, 0, 255), nullptr, BlendFunc::straightAlpha());
      } else {
        quad(i == 0 ? a.get() : b.get(), Rect(0, 0, 10, 10));
      }
    }
    end();
    EXPECT_EQ(renderer_->lastFrameStats().drawCalls, c.drawCalls) << c.name;
  }
  begin();
  quad(a.get(), Rect(0, 0, 10, 10));
  renderer_->pushClipRect(AffineTransform::IDENTITY, Rect(0, 0, 50, 50));
  quad(a.get(), Rect(0, 0, 10, 10));
  renderer_->popClipRect();
  quad(a.get(), Rect(0, 0, 10, 10));
  end();
  EXPECT_EQ(renderer_->lastFrameStats().drawCalls, 3u);
}

TEST_F(GLRendererTest, ClipRectanglesNestAsIntersectionsAndPopBack) {
  begin();
  renderer_->pushClipRect(AffineTransform::IDENTITY, Rect(0, 0, 64, 64));
  AffineTransform shifted = AffineTransform::IDENTITY;
  shifted.tx = 32;
  shifted.ty = 32;
  renderer_->pushClipRect(shifted, Rect(0, 0, 64, 64));  // 32..96 in both axes
  rect(0, 0, 128, 96, Color4F(1, 0, 0, 1));
  renderer_->popClipRect();
  rect(0, 0, 16, 16, Color4F(0, 1, 0, 1));                                   // the outer clip again
  renderer_->pushClipRect(AffineTransform::IDENTITY, Rect(100, 0, 10, 10));  // outside the outer clip
  rect(0, 0, 128, 96, Color4F(0, 0, 1, 1));
  renderer_->popClipRect();
  renderer_->popClipRect();
  rect(120, 0, 8, 8, Color4F(1, 1, 1, 1));  // unclipped
  const CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 48, 48), 255, 0, 0));
  EXPECT_TRUE(near(at(frame, 20, 48), 0, 0, 0));  // outside the inner clip
  EXPECT_TRUE(near(at(frame, 70, 48), 0, 0, 0));  // outside the outer clip
  EXPECT_TRUE(near(at(frame, 8, 8), 0, 255, 0));
  EXPECT_TRUE(near(at(frame, 105, 5), 0, 0, 0));
  EXPECT_TRUE(near(at(frame, 124, 4), 255, 255, 255));
}

TEST_F(GLRendererTest, StencilsMaskTheirContentNestedAndInverted) {
  begin();
  // Outer mask: the left half. Inner mask: the bottom half. Content drawn where both are set.
  renderer_->beginStencil(1, false);
  rect(0, 0, 64, 96, Color4F(1, 1, 1, 1));
  renderer_->beginStencilContent();
  renderer_->beginStencil(1, false);
  rect(0, 0, 128, 48, Color4F(1, 1, 1, 1));
  renderer_->beginStencilContent();
  rect(0, 0, 128, 96, Color4F(1, 0, 0, 1));
  renderer_->endStencil();
  rect(0, 80, 128, 16, Color4F(0, 1, 0, 1));  // back under the outer mask only
  renderer_->endStencil();
  // Inverted: drawn everywhere but the mask.
  renderer_->beginStencil(1, true);
  rect(96, 0, 32, 40, Color4F(1, 1, 1, 1));
  renderer_->beginStencilContent();
  rect(64, 0, 64, 60, Color4F(0, 0, 1, 1));
  renderer_->endStencil();
  const CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 20, 20), 255, 0, 0));
  EXPECT_TRUE(near(at(frame, 20, 60), 0, 0, 0));  // outside the inner mask
  EXPECT_TRUE(near(at(frame, 20, 88), 0, 255, 0));
  EXPECT_TRUE(near(at(frame, 100, 88), 0, 0, 0));  // outside the outer mask
  EXPECT_TRUE(near(at(frame, 80, 20), 0, 0, 255));
  EXPECT_TRUE(near(at(frame, 110, 20), 0, 0, 0));  // inside the inverted mask
  EXPECT_TRUE(near(at(frame, 110, 50), 0, 0, 255));
}

TEST_F(GLRendererTest, EightStencilLevelsNestAndADeeperOneLeavesItsContentToThem) {
  begin();
  for (int level = 0; level < 8; ++level) {  // each mask starts 4 pixels further right
    renderer_->beginStencil(1, false);
    rect(level * 4.0f, 0, 128, 96, Color4F(1, 1, 1, 1));
    renderer_->beginStencilContent();
  }
  renderer_->beginStencil(1, false);  // a ninth: no bit left, so its mask is not applied
  rect(0, 0, 10, 96, Color4F(1, 1, 1, 1));
  renderer_->beginStencilContent();
  rect(0, 0, 128, 96, Color4F(1, 0, 0, 1));
  for (int level = 0; level < 9; ++level) renderer_->endStencil();
  rect(0, 0, 8, 8, Color4F(0, 1, 0, 1));  // no mask left open
  const CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 60, 48), 255, 0, 0));
  EXPECT_TRUE(near(at(frame, 26, 48), 0, 0, 0));  // cut by the eighth level
  EXPECT_TRUE(near(at(frame, 4, 4), 0, 255, 0));
}

TEST_F(GLRendererTest, StencilAlphaThresholdKeepsOnlyTheOpaqueTexels) {
  // Left texel nearly transparent, right texel opaque (premultiplied white).
  RefPtr<Texture2D> mask = texture(2, 1, {77, 77, 77, 77, 255, 255, 255, 255});
  for (const float threshold : {0.5f, 1.0f}) {
    begin();
    renderer_->beginStencil(threshold, false);
    quad(mask.get(), Rect(0, 0, 128, 96));
    renderer_->beginStencilContent();
    rect(0, 0, 128, 96, Color4F(1, 0, 0, 1));
    renderer_->endStencil();
    const CapturedFrame frame = end();
    EXPECT_TRUE(near(at(frame, 100, 48), 255, 0, 0)) << threshold;
    // At 0.5 the faint half is cut away; at 1 every drawn pixel counts.
    EXPECT_TRUE(near(at(frame, 20, 48), threshold < 1 ? 0 : 255, 0, 0)) << threshold;
  }
}

TEST_F(GLRendererTest, ShaderProgramsDrawWithTheirUniformsAndBadOnesDrawNothing) {
  RefPtr<ShaderProgram> program = ShaderProgram::createWithSources(
      "#version 330 core\nlayout(location = 0) in vec4 a_position;\nuniform mat4 u_MVPMatrix;\n"
      "void main() { gl_Position = u_MVPMatrix * a_position; }\n",
      "#version 330 core\nuniform vec4 tint;\nuniform float level;\nout vec4 fragColor;\n"
      "void main() { fragColor = vec4(tint.rgb * level, 1.0); }\n");
  ASSERT_TRUE(program);
  program->setUniformVec4("tint", Color4F(0, 1, 1, 1));
  program->setUniformFloat("level", 0.5f);
  begin();
  renderer_->drawShadedRect(AffineTransform::IDENTITY, Rect(0, 0, 64, 96), Color4F(1, 1, 1, 1), *program);
  CapturedFrame frame = end();
  EXPECT_TRUE(near(at(frame, 32, 48), 0, 128, 128));
  EXPECT_TRUE(near(at(frame, 96, 48), 0, 0, 0));

  program->setUniformFloat("level", 1);
  RefPtr<ShaderProgram> broken = ShaderProgram::createWithSources("#version 330 core\nnot glsl", "nor this");
  ASSERT_TRUE(broken);
  begin();
  renderer_->drawShadedRect(AffineTransform::IDENTITY, Rect(0, 0, 64, 96), Color4F(1, 1, 1, 1), *program);
  quad(nullptr, Rect(64, 0, 64, 96), Color4B(255, 255, 255, 255), broken.get());
  frame = end();
  EXPECT_TRUE(near(at(frame, 32, 48), 0, 255, 255));  // the changed uniform reached the program
  EXPECT_TRUE(near(at(frame, 96, 48), 0, 0, 0));
}

TEST_F(GLRendererTest, TexturesUploadAgainWhenTheirPixelsChangeAndGoWhenReleased) {
  RefPtr<Texture2D> t = texture(1, 1, {255, 0, 0, 255});
  begin();
  quad(t.get(), Rect(0, 0, 128, 96));
  EXPECT_TRUE(near(at(end(), 64, 48), 255, 0, 0));
  ASSERT_TRUE(t->updatePixels(1, 1, {0, 255, 0, 255}, true));
  begin();
  quad(t.get(), Rect(0, 0, 128, 96));
  EXPECT_TRUE(near(at(end(), 64, 48), 0, 255, 0));
  EXPECT_EQ(renderer_->lastFrameStats().textureUploads, 1u);
  begin();
  quad(t.get(), Rect(0, 0, 128, 96));
  end();
  EXPECT_EQ(renderer_->lastFrameStats().textureUploads, 0u);
  EXPECT_EQ(renderer_->textureCount(), 1u);
  // Pixels that change between two draws of one frame: each draw shows the pixels it was given.
  begin();
  quad(t.get(), Rect(0, 0, 64, 96));
  ASSERT_TRUE(t->updatePixels(2, 1, {0, 0, 255, 255, 0, 0, 255, 255}, true));
  quad(t.get(), Rect(64, 0, 64, 96));
  const CapturedFrame mixed = end();
  EXPECT_TRUE(near(at(mixed, 32, 48), 0, 255, 0));
  EXPECT_TRUE(near(at(mixed, 96, 48), 0, 0, 255));
  t.reset();
  AutoreleasePool::current().clear();  // as the Director's frame end does
  begin();
  end();
  EXPECT_EQ(renderer_->textureCount(), 0u);
}

TEST(CapturedFrameTest, WritesAPngThatFailsCleanlyOnABadPath) {
  CapturedFrame frame;
  EXPECT_FALSE(frame.writePng("/tmp/never-written.png"));  // empty frame
  frame.width = 2;
  frame.height = 1;
  frame.pixels = {1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_FALSE(frame.writePng("/nonexistent-dir/shot.png"));
  EXPECT_EQ(frame.pixelAt(1, 0).b, 6);
  EXPECT_EQ(frame.pixelAt(2, 0).a, 0);  // outside
}

}  // namespace
}  // namespace engine
