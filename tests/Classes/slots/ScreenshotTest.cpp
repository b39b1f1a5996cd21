/*
 * Draws the slot screens through the real renderer and saves each picture as a PNG for a person to
 * look at. SetUp creates the offscreen context, points a renderer at its framebuffer and hands it
 * to the director; shoot then steps once and captures what was drawn. Apart from one pixel check
 * on the reels, the tests ask only that the screens can be built, drawn and written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "SlotsFixture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "slots/BagBonusLayer.h"
#include "slots/ScratchBonusLayer.h"
#include "slots/SlotLayer.h"
#include "slots/SlotLine.h"
#include "slots/SlotLines.h"
#include "slots/SlotsPaytable.h"
#include "slots/SlotsUILayer.h"
#include "slots/SpinBonusLayer.h"

namespace slots_test {
namespace {

// The slot screens drawn by the OpenGL renderer at 1024 x 768 pixels; each picture is written to
// the build folder ("slots-shots/") to be looked at.
class ScreenshotTest : public SlotsFixture {
 protected:
  // The order matters: the renderer loads its functions through the context and draws into the
  // context's framebuffer. A failed assertion here keeps the test body from running.
  void SetUp() override {
    context_ = engine::OffscreenGLContext::create(1024, 768);
    ASSERT_TRUE(context_) << "no offscreen OpenGL context on this machine";
    auto renderer = engine::GLRenderer::create(&engine::OffscreenGLContext::procAddress);
    ASSERT_TRUE(renderer);
    renderer->setTarget(context_->framebuffer(), 1024, 768);
    // The raw pointer is taken before the move, because afterwards the local unique_ptr is empty.
    renderer_ = renderer.get();
    director_.director()->setRenderer(std::move(renderer));
    std::filesystem::create_directories("slots-shots");
  }
  // The director gives up the renderer while context_ still exists; the fixture's members are
  // destroyed only after TearDown.
  void TearDown() override { director_.director()->setRenderer(nullptr); }

  engine::CapturedFrame shoot(const std::string& name) {
    // The step draws the scene in its present state; without it the capture would show an earlier
    // frame.
    director_.step();
    engine::CapturedFrame frame = renderer_->captureFrame();
    EXPECT_TRUE(frame.writePng("slots-shots/" + name + ".png"));
    return frame;
  }
  // The frame's pixel at a design point (one pixel a unit, y up).
  static engine::Color4B at(const engine::CapturedFrame& frame, const engine::Vec2& p) {
    // Captured rows count from the top, so y 0 becomes row 767 and y 767 becomes row 0. Fractions
    // are cut off.
    return frame.pixelAt(static_cast<int>(p.x), frame.height - 1 - static_cast<int>(p.y));
  }

  std::unique_ptr<engine::OffscreenGLContext> context_;
  // Owned by the director, so it is valid only between SetUp and TearDown.
  engine::GLRenderer* renderer_ = nullptr;
};

TEST_F(ScreenshotTest, EveryMachineDrawsItsReelsBarAndWins) {
  setCoins(1'000'000);
  for (const char* name : {"classic", "tickets", "wheel"}) {
    SCOPED_TRACE(name);
    scene_->removeAllChildren();
    SlotLayer* screen = SlotLayer::create(name, 10);
    ASSERT_NE(screen, nullptr);
    scene_->addChild(screen);
    // Spin until the lines of a win are on screen.
    for (int spin = 0; spin < 100 && screen->getLastWin() == 0; ++spin) {
      screen->getControlBar()->spinClicked();
      director_.advance(4);
      director_.advance(0.6f);
      if (screen->isBonusOpen()) director_.advance(20);
    }
    const engine::CapturedFrame frame = shoot(std::string(name) + "_win");
    // Each middle-row symbol's centre holds its picture, not the reel base.
    for (int reel = 0; reel < 5; ++reel) {
      SlotLine* line = screen->getReels()->getLine(reel);
      const engine::Vec2 centre =
          line->convertToWorldSpace(engine::Vec2(line->getContentSize().width / 2, line->getContentSize().height / 2));
      const engine::Color4B c = at(frame, centre);
      // One colour channel above 0 is enough; only pure black fails.
      EXPECT_GT(int(c.r) + c.g + c.b, 0) << "reel " << reel;
    }
    screen->getControlBar()->spinClicked();
    // One second in, the reels are still at full run, before they begin to stop.
    director_.advance(1.0f);
    shoot(std::string(name) + "_spinning");
  }
}

TEST_F(ScreenshotTest, BonusRoundsAndPaytableDraw) {
  setCoins(0);
  scene_->addChild(BagBonusLayer::create(130, "5,10,15,25,50"));
  shoot("bag");
  // The bag was the last child added, so back() returns it.
  BagBonusLayer* bag = dynamic_cast<BagBonusLayer*>(scene_->getChildren().back());
  bag->bagClicked(nullptr, 2);
  // 0.6 s shows the opened bag well before the round closes itself.
  director_.advance(0.6f);
  shoot("bag_picked");
  scene_->removeAllChildren();

  ScratchBonusLayer* card = ScratchBonusLayer::create(130, "20,40,60");
  scene_->addChild(card);
  card->animate(0, 1);
  director_.advance(0.6f);
  shoot("scratch");
  card->animate(2, 0);
  director_.advance(1.2f);
  shoot("scratch_result");
  scene_->removeAllChildren();

  SpinBonusLayer* wheel = SpinBonusLayer::create(130, "2,5,10,25,100");
  scene_->addChild(wheel);
  shoot("wheel");
  wheel->spinWith(100);
  // A turn takes about 6 s, so 2.5 s catches the wheel in motion.
  director_.advance(2.5f);
  shoot("wheel_spinning");
  scene_->removeAllChildren();

  for (const char* name : {"classic", "tickets", "wheel"}) {
    SlotsPaytable* paytable = SlotsPaytable::create(name);
    scene_->addChild(paytable);
    // The page count depends on the machine's symbols, so it is asked for rather than fixed.
    for (int page = 0; page < paytable->pageCount(); ++page) {
      paytable->selectPage(page);
      shoot(std::string("paytable_") + name + "_" + std::to_string(page));
    }
    scene_->removeAllChildren();
  }
}

}  // namespace
}  // namespace slots_test
