#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/FrameClock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/WallClock.h"
// What callers reach through the Director, so that including it is enough to use them.
#include "engine/actions/ActionManager.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"

namespace engine {

class Renderer;
class Scene;
class View;

// Owns the frame loop and what it drives: the running scene, the scheduler, the action manager,
// the event dispatcher and the main-thread queue. One per process (getInstance), main thread only
// (except the queue's post).
//
// One loop turn runs, in this order: the queued main-thread tasks; the pending scene change; the
// actions; the per-node updates; the named timers; drawing; the autorelease pool drain. While
// animation is stopped (the app is in the background) a turn runs only the queued tasks and the
// drain. Whatever the tasks, the scene change or a callback starts during a turn is first stepped on
// the next one.
class Director {
 public:
  static Director* getInstance();

  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // Scenes. runWithScene shows the first scene at once; replaceScene takes effect at the start of
  // the next loop turn: the old tree exits and is cleaned up, the running scene changes, then the
  // new tree enters. The last scene asked for wins.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return runningScene_.get(); }

  // The window and the design resolution (sizes in design units).
  void setView(View* view);
  View* getView() const { return view_.get(); }
  Size getWinSize() const;
  Size getWinSizeInPixels() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;

  // The loop.
  void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
  double getAnimationInterval() const { return animationInterval_; }
  void stopAnimation();
  // The first frame after a restart gets dt 0: the time spent stopped is not played back.
  void startAnimation();
  bool isAnimating() const { return animating_; }
  // Freezes actions and timers but keeps drawing.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  void setDisplayStats(bool display) { displayStats_ = display; }
  bool isDisplayStats() const { return displayStats_; }
  // Asks the program's loop to finish.
  void end() { ended_ = true; }
  bool isEnded() const { return ended_; }

  // One loop turn, dt measured on the frame clock.
  void mainLoop();
  // One loop turn with exactly this dt (tests; the frame clock is not read).
  void stepFrame(float dt);
  float getDeltaTime() const { return deltaTime_; }
  uint64_t getTotalFrames() const { return totalFrames_; }

  // Time. now() is the wall clock: seconds since the Unix epoch.
  void setFrameClock(std::unique_ptr<FrameClock> clock);
  void setWallClock(std::unique_ptr<WallClock> clock);
  const WallClock& getWallClock() const { return *wallClock_; }
  double now() const { return wallClock_->now(); }

  // The draw step visits the running scene through the renderer; with none, nothing is visited.
  void setRenderer(std::unique_ptr<Renderer> renderer);
  Renderer* getRenderer() const { return renderer_.get(); }

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
  MainThreadQueue& getMainThreadQueue() { return queue_; }

  // Ends the running scene and drops every timer, action, listener, queued task, the view and the
  // renderer, and puts back real clocks: the state of a fresh process, for tests. The queue object
  // stays the same, so services that hold it keep working.
  void reset();

 private:
  Director();
  ~Director();

  void runFrame(float dt);
  void changeScene();
  void drawScene();

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<EventDispatcher> eventDispatcher_;
  MainThreadQueue queue_;
  std::unique_ptr<FrameClock> frameClock_;
  std::unique_ptr<WallClock> wallClock_;
  std::unique_ptr<Renderer> renderer_;
  RefPtr<View> view_;
  RefPtr<Scene> runningScene_;
  RefPtr<Scene> nextScene_;

  double animationInterval_ = 1.0 / 60;
  double lastFrameTime_ = 0;
  float deltaTime_ = 0;
  uint64_t totalFrames_ = 0;
  bool animating_ = true;
  bool paused_ = false;
  bool nextDeltaTimeZero_ = true;
  bool displayStats_ = false;
  bool ended_ = false;
  bool resetting_ = false;
};

}  // namespace engine
