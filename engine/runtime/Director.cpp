/*
 * Turns the frame loop and moves scenes in and out of it. mainLoop() and stepFrame() differ in
 * where dt comes from; both hand it to runFrame(), which fixes the order of tasks, scene change,
 * stepping, drawing and pool drain. While a scene is running, replaceScene() just records a
 * request, and changeScene() carries it out inside runFrame(), so a scene's callbacks can ask for
 * another without being torn down under their own feet.
 */
#include "engine/runtime/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/SteadyFrameClock.h"
#include "engine/base/SystemWallClock.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance() {
  // Lives for the process: nodes released during static destruction still reach it.
  static Director* const instance = new Director();
  return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      frameClock_(std::make_unique<SteadyFrameClock>()),
      wallClock_(std::make_unique<SystemWallClock>()) {}

Director::~Director() = default;

void Director::runWithScene(Scene* scene) {
  if (!scene || resetting_) return;
  if (runningScene_) {
    replaceScene(scene);
    return;
  }
  runningScene_ = scene;
  eventDispatcher_->setSceneRoot(scene);
  // The running scene and the listener root are already set, so entry handlers that ask the
  // Director see this scene.
  scene->onEnter();
  scene->onEnterTransitionDidFinish();
  startAnimation();
}

void Director::replaceScene(Scene* scene) {
  if (!scene || resetting_) return;
  if (!runningScene_) {
    runWithScene(scene);
    return;
  }
  nextScene_ = scene;
}

void Director::changeScene() {
  // The request is taken out before any handler runs, so a replaceScene() from onExit or onEnter
  // stays queued for the next turn instead of being lost.
  RefPtr<Scene> next = std::move(nextScene_);
  nextScene_.reset();
  RefPtr<Scene> old = runningScene_;
  // Asking for the scene that is already running changes nothing: it neither exits nor enters
  // again.
  if (old == next) return;
  if (old) {
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
  runningScene_ = next;
  eventDispatcher_->setSceneRoot(next.get());
  // The old tree goes before the new one enters, so that what the new scene releases on entry
  // (unused sprite frames and textures) includes what only the old scene used.
  old.reset();
  next->onEnter();
  next->onEnterTransitionDidFinish();
}

void Director::setView(View* view) {
  view_ = view;
}

Size Director::getWinSize() const {
  return view_ ? view_->getDesignResolutionSize() : Size::ZERO;
}

Size Director::getWinSizeInPixels() const {
  return view_ ? view_->getFrameSize() : Size::ZERO;
}

Size Director::getVisibleSize() const {
  return view_ ? view_->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
  return view_ ? view_->getVisibleOrigin() : Vec2::ZERO;
}

void Director::stopAnimation() {
  animating_ = false;
}

void Director::startAnimation() {
  // Only a real restart zeroes the next dt; a call while already animating must not swallow a
  // frame's time.
  if (!animating_) nextDeltaTimeZero_ = true;
  animating_ = true;
}

void Director::setFrameClock(std::unique_ptr<FrameClock> clock) {
  if (!clock) return;
  frameClock_ = std::move(clock);
  // The last frame time was read from the old clock, and a difference between two clocks means
  // nothing.
  nextDeltaTimeZero_ = true;
}

void Director::setWallClock(std::unique_ptr<WallClock> clock) {
  if (clock) wallClock_ = std::move(clock);
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
  renderer_ = std::move(renderer);
}

void Director::mainLoop() {
  const double now = frameClock_->seconds();
  double dt = now - lastFrameTime_;
  lastFrameTime_ = now;
  // A clock that steps back from 12.5 to 10.0 would give -2.5; this frame gets 0 and the next is
  // measured from 10.0.
  if (nextDeltaTimeZero_ || dt < 0) {
    dt = 0;
    nextDeltaTimeZero_ = false;
  }
  runFrame(static_cast<float>(dt));
}

void Director::stepFrame(float dt) {
  // Keeps the stored time current, so that a later mainLoop() does not count the stepped period
  // again.
  lastFrameTime_ = frameClock_->seconds();
  nextDeltaTimeZero_ = false;
  runFrame(dt < 0 ? 0 : dt);
}

void Director::runFrame(float dt) {
  // Decided once, before the tasks: a task that calls resume() starts the stepping on the next
  // turn, after a matching beginFrame().
  const bool stepping = animating_ && !paused_;
  if (stepping) {
    actionManager_->beginFrame();
    scheduler_->beginFrame();
  }
  queue_.runPending();
  // Read again after the tasks, since one of them may have stopped the animation; the rest of the
  // turn is then skipped.
  if (animating_) {
    deltaTime_ = dt;
    if (nextScene_) changeScene();
    if (stepping) {
      actionManager_->update(dt);
      scheduler_->update(dt);
    }
    drawScene();
    ++totalFrames_;
  }
  // Drained on stopped turns too, or objects autoreleased by background tasks would pile up.
  AutoreleasePool::current().clear();
}

void Director::drawScene() {
  if (!renderer_) return;
  renderer_->beginFrame(getWinSize());
  if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::IDENTITY);
  renderer_->endFrame();
}

void Director::reset() {
  resetting_ = true;  // exit handlers of the old scene may ask for another: ignored
  nextScene_.reset();
  if (runningScene_) {
    RefPtr<Scene> old = std::move(runningScene_);
    // The member is empty before the exit handlers run, so getRunningScene() gives them null.
    runningScene_.reset();
    eventDispatcher_->setSceneRoot(nullptr);
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
  eventDispatcher_->setSceneRoot(nullptr);
  AutoreleasePool::current().clear();
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  eventDispatcher_->removeAllEventListeners();
  eventDispatcher_->setEnabled(true);
  queue_.discardPending();
  view_.reset();
  renderer_.reset();
  frameClock_ = std::make_unique<SteadyFrameClock>();
  wallClock_ = std::make_unique<SystemWallClock>();
  animationInterval_ = 1.0 / 60;
  lastFrameTime_ = 0;
  deltaTime_ = 0;
  totalFrames_ = 0;
  animating_ = true;
  paused_ = false;
  nextDeltaTimeZero_ = true;
  displayStats_ = false;
  ended_ = false;
  resetting_ = false;
}

}  // namespace engine
