#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "platform/desktop/DialogGallery.h"
#include "platform/desktop/DialogPresenter.h"
#include "platform/desktop/Gallery.h"
#include "tests/support/HeadlessDirector.h"

namespace {

using namespace engine;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

// The gallery's dialogs screen drawn by the OpenGL renderer at 1024 x 768 pixels (one pixel a
// design unit), with the desktop's dialogs drawing through a presenter as the program wires them.
class DialogGalleryScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = OffscreenGLContext::create(1024, 768);
    ASSERT_TRUE(context_) << "no offscreen OpenGL context on this machine";
    auto renderer = GLRenderer::create(&OffscreenGLContext::procAddress);
    ASSERT_TRUE(renderer);
    renderer->setTarget(context_->framebuffer(), 1024, 768);
    renderer_ = renderer.get();
    headless_.director()->setRenderer(std::move(renderer));
    ASSERT_TRUE(Gallery::loadResources());
    Gallery::setDialogs(&dialogs_);
  }
  void TearDown() override { Gallery::setDialogs(nullptr); }

  void draw() {
    headless_.step();
    frame_ = renderer_->captureFrame();
  }
  Rgb pixel(const Vec2& at) const {
    const Color4B c = frame_.pixelAt(static_cast<int>(at.x), frame_.height - 1 - static_cast<int>(at.y));
    return {float(c.r), float(c.g), float(c.b)};
  }
  static Rect worldRect(const Node* node) {
    return node->getNodeToWorldTransform().apply(Rect(Vec2::ZERO, node->getContentSize()));
  }
  static Vec2 centre(const Rect& r) { return Vec2(r.getMidX(), r.getMidY()); }
  // The part of a rectangle's pixels that differ from `plain` by more than the tolerance.
  float inkedFraction(const Rect& box, const Rgb& plain) const {
    int inked = 0, probed = 0;
    for (float y = box.getMinY() + 1; y < box.getMaxY() - 1; y += 2) {
      for (float x = box.getMinX() + 1; x < box.getMaxX() - 1; x += 2) {
        ++probed;
        if (!near(pixel(Vec2(x, y)), plain, 24)) ++inked;
      }
    }
    return probed ? float(inked) / probed : 0;
  }
  static ::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, float tolerance = 4) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
  }
  Rgb background() const {
    const Color3B c = scene_->getChildByName("background")->getColor();
    return {float(c.r), float(c.g), float(c.b)};
  }
  Rgb dimmed(const Rgb& below) const {
    const float a = presenter_.panel()->getDisplayedOpacity() / 255.0f;
    return {below.r * (1 - a), below.g * (1 - a), below.b * (1 - a)};  // the dim layer is black
  }
  // A button's face beside its text: its picture's colour, the text left out.
  Rgb face(int index) const {
    const Rect box = worldRect(presenter_.panel()->getButton(index));
    return pixel(Vec2(box.getMinX() + 16, box.getMidY()));
  }

  std::unique_ptr<OffscreenGLContext> context_;  // outlives the Director's renderer, dropped with headless_
  engine::testing::HeadlessDirector headless_;
  GLRenderer* renderer_ = nullptr;
  CapturedFrame frame_;
  Scene* scene_ = nullptr;
  DialogPresenter presenter_;
  DesktopDialogs dialogs_{headless_.director()->getMainThreadQueue(), &presenter_};
};

TEST_F(DialogGalleryScreenshotTest, ThePromptAndThenTheMessageBoxDrawOverTheDimmedScreen) {
  scene_ = Gallery::createScene(DialogGallery::kName);
  ASSERT_TRUE(scene_);
  headless_.director()->runWithScene(scene_);
  draw();  // the screen asks for its dialogs on its first frame, and they are drawn in it
  ASSERT_TRUE(presenter_.panel());
  EXPECT_EQ(presenter_.openDialogs(), 2u);
  DialogPanel* prompt = presenter_.panel();
  const Rect box = worldRect(prompt->getBox());
  auto* status = scene_->getChildByName<Label*>("status");
  ASSERT_TRUE(status);

  // The whole window is dimmed around the box.
  EXPECT_TRUE(near(pixel(Vec2(box.getMinX() - 40, box.getMidY())), dimmed(background())));
  EXPECT_TRUE(near(pixel(Vec2(1000, 10)), dimmed(background())));
  // The box, its title and message on it, the first button red and the second green.
  EXPECT_FALSE(near(pixel(Vec2(box.getMidX(), box.getMinY() + 12)), dimmed(background()), 30));
  const Rgb boxFace = pixel(Vec2(box.getMinX() + 30, box.getMidY()));
  EXPECT_GT(inkedFraction(worldRect(prompt->getTitle()), boxFace), 0.05f);
  const Rect message = worldRect(prompt->getMessage());
  EXPECT_GT(inkedFraction(message, pixel(Vec2(message.getMidX(), message.getMinY() - 6))), 0.05f);
  const Rgb later = face(0), rate = face(1);
  const Rect laterBox = worldRect(prompt->getButton(0));
  EXPECT_GT(later.r, later.g + 60) << "the first button is red";
  EXPECT_GT(rate.g, rate.r + 60) << "the second button is green";

  // The second button closes the prompt; the message box waiting behind it takes its place.
  headless_.tap(centre(worldRect(prompt->getButton(1))));
  draw();
  EXPECT_EQ(status->getString(), "the prompt closed with button 1 (Rate Us)");
  ASSERT_TRUE(presenter_.panel());
  ASSERT_EQ(presenter_.panel()->getButtonCount(), 1);
  const Rgb ok = face(0);
  EXPECT_GT(ok.g, ok.r + 60) << "OK is green";
  EXPECT_FALSE(near(pixel(Vec2(laterBox.getMinX() + 16, laterBox.getMidY())), later, 30))
      << "the prompt's red button is gone";

  // OK closes the last dialog: the screen shows undimmed, the status line with it.
  headless_.tap(centre(worldRect(presenter_.panel()->getButton(0))));
  draw();
  EXPECT_FALSE(presenter_.panel());
  EXPECT_TRUE(near(pixel(Vec2(1000, 10)), background()));
  EXPECT_GT(inkedFraction(worldRect(status), background()), 0.05f);
}

}  // namespace
