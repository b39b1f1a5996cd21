/*
 * Turns the shared Director into one that a test moves by hand. The constructor resets it and
 * gives it manual clocks, a null renderer and a view; step() moves both clocks and runs one frame,
 * and advance() is built from such steps. Touches go straight to the view's handlers, with no
 * frame run in between.
 */
#include "tests/support/HeadlessDirector.h"

#include <memory>

#include "engine/base/Random.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

HeadlessDirector::HeadlessDirector(const Size& framePixels) {
  Director* d = director();
  d->reset();
  seedRandomEngine(kRandomSeed);
  auto frameClock = std::make_unique<ManualFrameClock>();
  // The Director takes ownership below; the raw pointer stays so that step() can move the clock.
  frameClock_ = frameClock.get();
  d->setFrameClock(std::move(frameClock));
  auto wallClock = std::make_unique<ManualWallClock>(kStartTime);
  wallClock_ = wallClock.get();
  d->setWallClock(std::move(wallClock));
  auto renderer = std::make_unique<NullRenderer>();
  renderer_ = renderer.get();
  d->setRenderer(std::move(renderer));
  View* view = View::createWithFrameSize("Casino", framePixels);
  view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FixedHeight);
  d->setView(view);
}

HeadlessDirector::~HeadlessDirector() {
  director()->reset();
}

Scene* HeadlessDirector::runEmptyScene() {
  Scene* scene = Scene::create();
  if (director()->getRunningScene()) {
    director()->replaceScene(scene);
    // This path runs a frame, so the clocks move on by kFrame; starting the first scene moves them
    // not at all.
    step();
  } else {
    director()->runWithScene(scene);
  }
  return scene;
}

void HeadlessDirector::step(float dt) {
  frameClock_->advance(dt);
  wallClock_->advance(dt);
  director()->stepFrame(dt);
}

void HeadlessDirector::advance(float seconds, float frameDt) {
  double left = seconds;
  // A remainder up to 1e-7 counts as rounding, not as another turn. With frameDt 0.25,
  // advance(0.6) steps 0.25, 0.25 and about 0.1. frameDt must be above zero, or the loop never
  // ends.
  while (left > 1e-7) {
    const float dt = left < frameDt ? static_cast<float>(left) : frameDt;
    step(dt);
    left -= dt;
  }
}

void HeadlessDirector::touchDown(const Vec2& point, int id) {
  view()->handleTouchBegan(id, point);
}

void HeadlessDirector::touchMove(const Vec2& point, int id) {
  view()->handleTouchMoved(id, point);
}

void HeadlessDirector::touchUp(const Vec2& point, int id) {
  view()->handleTouchEnded(id, point);
}

void HeadlessDirector::touchCancel(const Vec2& point, int id) {
  view()->handleTouchCancelled(id, point);
}

void HeadlessDirector::tap(const Vec2& point, int id) {
  touchDown(point, id);
  touchUp(point, id);
}

void HeadlessDirector::drag(const Vec2& from, const Vec2& to, int moves, int id) {
  touchDown(from, id);
  // The cast avoids an integer division: 4 moves land at 0.25, 0.5, 0.75 and 1 of the way.
  for (int i = 1; i <= moves; ++i) touchMove(from + (to - from) * (static_cast<float>(i) / moves), id);
  touchUp(to, id);
}

}  // namespace engine::testing
