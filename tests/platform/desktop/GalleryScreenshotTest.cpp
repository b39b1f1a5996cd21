/*
 * Draws gallery screens into an offscreen OpenGL frame and compares single pixels and whole areas
 * with colours worked out from the node tree. A test opens a screen with show and must keep the
 * result in scene_, because the background colour is read from there. It then probes the captured
 * frame in design units, whatever the frame's size in pixels. Expected colours are blended here
 * from the nodes' own colours and opacities, so most probes follow a change of the gallery's
 * colours. Positions written as plain numbers do not follow a change of its layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture2D.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/desktop/Gallery.h"
#include "tests/support/HeadlessDirector.h"

namespace {

using namespace engine;

// Channels run from 0 to 255 but are kept as floats, so blending several layers does not round at
// each step.
struct Rgb {
  float r = 0, g = 0, b = 0;
};

// Each gallery screen drawn by the OpenGL renderer (at 1024 x 768 pixels unless a test asks for
// another frame), probed at points the node tree says hold a known colour.
class GalleryScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The director, the context and the renderer's target all take their size from frameSize_,
    // which has to be set before this runs.
    const int width = static_cast<int>(frameSize_.width), height = static_cast<int>(frameSize_.height);
    headless_ = std::make_unique<engine::testing::HeadlessDirector>(frameSize_);
    context_ = OffscreenGLContext::create(width, height);
    ASSERT_TRUE(context_) << "no offscreen OpenGL context on this machine";
    auto renderer = GLRenderer::create(&OffscreenGLContext::procAddress);
    ASSERT_TRUE(renderer);
    renderer->setTarget(context_->framebuffer(), width, height);
    // Kept as a plain pointer before ownership passes to the director on the next line; it is good
    // only as long as the director holds the renderer.
    renderer_ = renderer.get();
    headless_->director()->setRenderer(std::move(renderer));
    ASSERT_TRUE(Gallery::loadResources());
  }
  // Left to itself, the fixture would destroy context_ before headless_, as it is declared later,
  // and the renderer would outlive its context. The reset here turns that order round.
  void TearDown() override {
    headless_.reset();  // drops the renderer while its context is current
  }

  // Starts the named screen and captures its frame, replacing the one before. An unknown name is
  // recorded as a failure and gives null, so callers assert on the result before probing.
  Scene* show(const std::string& name) {
    Scene* scene = Gallery::createScene(name);
    EXPECT_TRUE(scene) << name;
    if (!scene) return nullptr;
    headless_->director()->runWithScene(scene);
    headless_->step();
    headless_->step();
    frame_ = renderer_->captureFrame();
    return scene;
  }

  // The fixed 768-unit height fills the frame's height; the width follows its aspect.
  Rgb pixel(const Vec2& design) const {
    // On a frame of 2048 by 1536 the scale is 2, so design point (100, 200) is read at column 200,
    // row 1535 - 400 = 1135. Design y counts from the bottom and the frame's rows from the top,
    // hence the flip.
    const float scale = frame_.height / 768.0f;
    const Color4B c =
        frame_.pixelAt(static_cast<int>(design.x * scale), frame_.height - 1 - static_cast<int>(design.y * scale));
    return {float(c.r), float(c.g), float(c.b)};
  }
  static Rect worldRect(Node* node) {
    return node->getNodeToWorldTransform().apply(Rect(Vec2::ZERO, node->getContentSize()));
  }
  // The part of a rectangle's pixels that differ from the background.
  float inkedFraction(const Rect& box) const {
    int inked = 0, probed = 0;
    // Probes every second unit and stays one unit off the edges. A box of 100 by 20 at the origin
    // gives 49 columns and 9 rows, 441 probes.
    for (float y = box.getMinY() + 1; y < box.getMaxY() - 1; y += 2) {
      for (float x = box.getMinX() + 1; x < box.getMaxX() - 1; x += 2) {
        ++probed;
        // The tolerance of 24 is wider than the default, so faint differences do not count as ink.
        if (!near(pixel(Vec2(x, y)), background(), 24)) ++inked;
      }
    }
    // A box too small to hold a probe gives 0, and the division by zero is avoided.
    return probed ? float(inked) / probed : 0;
  }
  static Vec2 centre(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }

  Rgb background() const {
    const Color3B c = scene_->getChildByName("background")->getColor();
    return {float(c.r), float(c.g), float(c.b)};
  }
  // A layer's straight colour over what lies below it.
  static Rgb over(const LayerColor* layer, const Rgb& below) {
    // A white layer of opacity 51 has a = 0.2, so over a channel of 100 it gives 255 * 0.2 + 100 *
    // 0.8 = 131.
    const float a = layer->getDisplayedOpacity() / 255.0f;
    const Color3B c = layer->getDisplayedColor();
    return {c.r * a + below.r * (1 - a), c.g * a + below.g * (1 - a), c.b * a + below.b * (1 - a)};
  }

  // Compares channel by channel, and a mismatch in one is enough to fail. The result carries both
  // colours, so a failed EXPECT_TRUE prints what was drawn and what was wanted.
  static ::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, float tolerance = 4) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
  }

  Size frameSize_{1024, 768};
  std::unique_ptr<engine::testing::HeadlessDirector> headless_;
  std::unique_ptr<OffscreenGLContext> context_;
  GLRenderer* renderer_ = nullptr;
  CapturedFrame frame_;
  Scene* scene_ = nullptr;
};

// The same probes on a 4:3 frame, the widest phone aspect (19.5:9) and a frame of twice the pixels.
class GalleryFrameSizeTest : public GalleryScreenshotTest, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which builds everything to this size.
    frameSize_ = GetParam();
    GalleryScreenshotTest::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Aspects, GalleryFrameSizeTest,
                         ::testing::Values(Size(1024, 768), Size(1664, 768), Size(2048, 1536)),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           // Names each run after its frame, such as 1664x768, so a failure tells
                           // which size it belongs to.
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

TEST_P(GalleryFrameSizeTest, ColourLayersShowTheirColoursAndBlendWhereTheyOverlap) {
  scene_ = show("layers");
  ASSERT_TRUE(scene_);
  auto* red = scene_->getChildByName<LayerColor*>("red");
  auto* blue = scene_->getChildByName<LayerColor*>("blue_half");
  auto* white = scene_->getChildByName<LayerColor*>("white_quarter");
  ASSERT_TRUE(red && blue && white);
  // The probes rely on how the layers overlap: red's lower left corner is clear of blue, its upper
  // right corner lies under blue, and blue's upper right corner is clear of red.
  const Rect r = worldRect(red), b = worldRect(blue);
  EXPECT_TRUE(near(pixel(Vec2(r.getMinX() + 20, r.getMinY() + 20)), over(red, background())));
  // The nesting follows the drawing order: red goes on the background first, then blue on that
  // result. Swapping them would give another colour.
  EXPECT_TRUE(near(pixel(Vec2(r.getMaxX() - 20, r.getMaxY() - 20)), over(blue, over(red, background()))));
  EXPECT_TRUE(near(pixel(Vec2(b.getMaxX() - 20, b.getMaxY() - 20)), over(blue, background())));
  EXPECT_TRUE(near(pixel(centre(worldRect(white))), over(white, background())));
  EXPECT_TRUE(near(pixel(Vec2(950, 700)), background()));
}

TEST_F(GalleryScreenshotTest, SpritesShowTheTexelsOfTheirFramesTintedAndFaded) {
  scene_ = show("sprites");
  ASSERT_TRUE(scene_);
  // The texels around the frame's centre, tinted and faded as the sprite is, over the background:
  // the drawn pixel at the sprite's centre lies within their range.
  const auto expectCentre = [&](const char* name) {
    auto* sprite = scene_->getChildByName<Sprite*>(name);
    ASSERT_TRUE(sprite) << name;
    const SpriteFrame* frame = sprite->getSpriteFrame();
    const Texture2D* texture = frame->getTexture();
    // The frame's rectangle is given in the texture's pixels, so its middle is the texel expected
    // at the sprite's centre.
    const Vec2 texel(frame->getRect().getMidX(), frame->getRect().getMidY());
    const Color3B tint = sprite->getDisplayedColor();
    const float opacity = sprite->getDisplayedOpacity() / 255.0f;
    Rgb low{255, 255, 255}, high{0, 0, 0};
    // Takes the 5 by 5 texels around the centre and not one alone, because scaling, turning and
    // filtering can mix neighbours into the drawn pixel. The clamp keeps the block inside the
    // texture when a frame lies at its edge.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = std::clamp(int(texel.x) + dx, 0, texture->getPixelsWide() - 1);
        const int y = std::clamp(int(texel.y) + dy, 0, texture->getPixelsHigh() - 1);
        // Four bytes a texel, row after row: in a texture 256 wide, texel (3, 2) starts at byte (2
        // * 256 + 3) * 4 = 2060.
        const uint8_t* p = texture->getPixels().data() + (size_t(y) * texture->getPixelsWide() + x) * 4;
        const float a = p[3] / 255.0f * opacity;
        const Rgb bg = background();
        // The colour bytes are scaled by tint and opacity but not by the texel's own alpha, since
        // they are taken as already multiplied by it. Only the background's share uses a.
        const Rgb c{p[0] * tint.r / 255.0f * opacity + bg.r * (1 - a),
                    p[1] * tint.g / 255.0f * opacity + bg.g * (1 - a),
                    p[2] * tint.b / 255.0f * opacity + bg.b * (1 - a)};
        // Lowest and highest are kept for each channel on its own, so the range need not match any
        // single texel.
        low = {std::min(low.r, c.r), std::min(low.g, c.g), std::min(low.b, c.b)};
        high = {std::max(high.r, c.r), std::max(high.g, c.g), std::max(high.b, c.b)};
      }
    }
    // The frame's offset moves the probe from the middle of the sprite's box to the middle of the
    // picture drawn in it, which differ when a frame was trimmed unevenly.
    const Vec2 at = sprite->getNodeToWorldTransform().apply(
        Vec2(sprite->getContentSize().width / 2, sprite->getContentSize().height / 2) + frame->getOffset());
    const Rgb got = pixel(at);
    for (const auto& [value, lo, hi] :
         {std::tuple{got.r, low.r, high.r}, std::tuple{got.g, low.g, high.g}, std::tuple{got.b, low.b, high.b}}) {
      // Six levels of slack on both sides allow for rounding in the blending.
      EXPECT_GE(value, lo - 6) << name;
      EXPECT_LE(value, hi + 6) << name;
    }
  };
  for (const char* name : {"card0", "card3", "chip", "chip_tinted", "chip_faded", "chip_turned", "coin", "logo"}) {
    expectCentre(name);
  }
  // The tint and the opacity change what is drawn.
  const auto at = [&](const char* name) { return pixel(centre(worldRect(scene_->getChildByName(name)))); };
  // The range check above can be wide on a detailed picture, so the chips are also compared
  // directly: a tint or an opacity without effect would leave these pixels alike.
  EXPECT_FALSE(near(at("chip"), at("chip_tinted"), 10));
  EXPECT_FALSE(near(at("chip"), at("chip_faded"), 10));
}

TEST_F(GalleryScreenshotTest, LabelsInEveryShippedFontDrawInsideTheirBoxes) {
  scene_ = show("labels");
  ASSERT_TRUE(scene_);
  int labels = 0;
  for (Node* child : scene_->getChildren()) {
    auto* label = dynamic_cast<Label*>(child);
    // Labels without a name are passed over, as are children that are not labels.
    if (!label || label->getName().empty()) continue;
    ++labels;
    const Rect box = worldRect(label);
    // Glyphs cover a fair part of a text's box, never all of it.
    EXPECT_GT(inkedFraction(box), 0.02f) << label->getName();
    EXPECT_LT(inkedFraction(box), 0.9f) << label->getName();
    // Six units to the right of the box there must be background, so the text does not run past
    // its measured width.
    EXPECT_TRUE(near(pixel(Vec2(box.getMaxX() + 6, box.getMidY())), background(), 24)) << label->getName();
  }
  // Without this count, a screen with no named labels would pass, because the loop would have
  // checked nothing.
  EXPECT_GE(labels, 14);  // every bitmap font of the package, the system fonts and the title
}

TEST_P(GalleryFrameSizeTest, ClippingKeepsContentInsideRectanglesStencilsAndOutsideInvertedOnes) {
  scene_ = show("clipping");
  ASSERT_TRUE(scene_);
  auto* outer = scene_->getChildByName<ClippingRectangleNode*>("rect_clip");
  ASSERT_TRUE(outer);
  // Relies on the gallery's nesting: the inner clip is the outer one's first child, and the orange
  // layer is the inner one's first child.
  auto* inner = dynamic_cast<ClippingRectangleNode*>(outer->getChildren().front());
  auto* orange = dynamic_cast<LayerColor*>(inner->getChildren().front());
  const Vec2 origin = outer->getPosition();
  // The inner rectangle (150..450 of the outer node) cut to the outer one (0..300).
  EXPECT_TRUE(near(pixel(origin + Vec2(225, 225)), over(orange, background())));
  // At 100 the point is short of the inner rectangle's start at 150; the next one, at 320, is past
  // the outer one's end at 300. Either clip left out would let orange show at one of them.
  EXPECT_TRUE(near(pixel(origin + Vec2(100, 100)), background()));  // inside the outer only
  EXPECT_TRUE(near(pixel(origin + Vec2(320, 200)), background()));  // inside the inner only

  Node* diamond = scene_->getChildByName("stencil_clip");
  auto* blue = dynamic_cast<LayerColor*>(diamond->getChildren().front());
  EXPECT_TRUE(near(pixel(diamond->getPosition() + Vec2(150, 150)), over(blue, background())));
  EXPECT_TRUE(near(pixel(diamond->getPosition() + Vec2(20, 20)), background()));  // outside the diamond

  Node* alpha = scene_->getChildByName("alpha_clip");
  auto* magenta = dynamic_cast<LayerColor*>(alpha->getChildren().front());
  // The probe is the node's own position, so the stencil has to cover that point, while the one
  // 140 units up and to the right is cut away.
  EXPECT_TRUE(near(pixel(alpha->getPosition()), over(magenta, background())));
  EXPECT_TRUE(near(pixel(alpha->getPosition() + Vec2(140, 140)), background()));

  Node* inverted = scene_->getChildByName("inverted_clip");
  auto* yellow = dynamic_cast<LayerColor*>(inverted->getChildren().front());
  // Both probes are at the same height, one in the hole and one beside it. A clip that was not
  // inverted would swap the two results.
  EXPECT_TRUE(near(pixel(inverted->getPosition() + Vec2(100, 50)), background()));  // the hole
  EXPECT_TRUE(near(pixel(inverted->getPosition() + Vec2(20, 50)), over(yellow, background())));
}

TEST_F(GalleryScreenshotTest, TheSpotlightShaderDarkensAllButItsCircle) {
  scene_ = show("spotlight");
  ASSERT_TRUE(scene_);
  auto* shade = scene_->getChildByName<LayerColor*>("spotlight");
  ASSERT_TRUE(shade && shade->getShaderProgram());
  // The probes straight up from here are at 100 and 135 units, 62.5% and 84% of the radius, one in
  // the clear part and one on the rim. The point (60, 100) is over 500 units away.
  const Vec2 light(512, 384);                                          // where the gallery puts it, radius 160
  EXPECT_TRUE(near(pixel(light + Vec2(0, 100)), background()));        // clear inside 70% of the radius
  EXPECT_TRUE(near(pixel(Vec2(60, 100)), over(shade, background())));  // full shade outside
  const Rgb rim = pixel(light + Vec2(0, 135));                         // in between at the soft rim
  // The rim must differ from both ends by more than 2 levels of green, so a hard edge that shows
  // either full shade or plain background fails.
  EXPECT_GT(rim.g, over(shade, background()).g + 2);
  EXPECT_LT(rim.g, background().g - 2);
}

// Counts the node itself and everything below it, so a node without children gives 1.
size_t countNodes(const Node* node) {
  size_t count = 1;
  for (const Node* child : node->getChildren()) count += countNodes(child);
  return count;
}

TEST_F(GalleryScreenshotTest, EveryScreenOpensAndTheBusiestDrawsInFewBatches) {
  for (const std::string& name : Gallery::names()) {
    scene_ = show(name);
    ASSERT_TRUE(scene_) << name;
    Node* title = scene_->getChildByName("title");
    ASSERT_TRUE(title) << name;
    EXPECT_GT(inkedFraction(worldRect(title)), 0.05f) << name << ": the title is drawn";
  }
  // Shown again after the loop, so the frame statistics below belong to this screen and not to the
  // last one opened.
  scene_ = show(Gallery::kBusiest);
  ASSERT_TRUE(scene_);
  const size_t nodes = countNodes(scene_);
  // Makes sure the screen is busy enough for the next check to mean something: with 601 nodes the
  // limit is 60, so at most 59 draw calls may be used.
  EXPECT_GT(nodes, 600u);
  // Sprites of one sheet and labels of one font share their batches.
  EXPECT_LT(renderer_->lastFrameStats().drawCalls, nodes / 10);
  // An unknown name gives null and no scene, which show relies on to report it.
  EXPECT_EQ(Gallery::createScene("no-such-screen"), nullptr);
}

}  // namespace
