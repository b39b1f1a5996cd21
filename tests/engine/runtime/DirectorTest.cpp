/*
 * Steps a Director by hand through a headless harness and checks the order of work in a frame,
 * scene changes, pausing and stopping, the main thread queue, reset, the clock and the mapping
 * from pixels to design units. Probe nodes and scenes append short strings to a shared Journal,
 * and comparing the whole journal catches wrong order, extra calls and missing calls alike. A
 * scene passed to replaceScene becomes current only in a later step, so the tests step before they
 * look for it. The last tests build their own harness with a chosen frame size.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/base/Create.h"
#include "engine/base/ManualFrameClock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Writes a line for each update and draw it receives. The journal must be set through init before
// either can happen, because both write through the pointer without a null check.
class RecordingNode : public Node {
 public:
  using Node::init;
  // This overload has its own parameter list and so does not override the base init; the
  // using-declaration above keeps the inherited one from being hidden.
  bool init(Journal* journal) {
    journal_ = journal;
    return true;
  }
  void update(float) override { journal_->push_back("update"); }
  void draw(Renderer&, const AffineTransform&) override { journal_->push_back("draw"); }

 private:
  Journal* journal_ = nullptr;
};

// Marks the moment an autorelease pool lets go. A probe that is autoreleased and held by nobody
// else dies when the pool drains, and its destructor writes the line.
class DrainProbe : public Ref {
 public:
  explicit DrainProbe(Journal* journal) : journal_(journal) {}
  ~DrainProbe() override { journal_->push_back("drain"); }

 private:
  Journal* journal_;
};

class RecordingScene : public Scene {
 public:
  using Scene::init;
  bool init(std::string name, Journal* journal) {
    name_ = std::move(name);
    journal_ = journal;
    return Scene::init();
  }
  // The base call comes first, so the scene has fully entered when the line is written. The hook
  // runs last, so whatever it triggers is journalled after the enter line.
  void onEnter() override {
    Scene::onEnter();
    journal_->push_back(name_ + " enter, running " + runningName());
    if (onEnterHook) onEnterHook();
  }
  // The line is written before the base call, so it records which scene the Director regards as
  // running while this one is still on stage.
  void onExit() override {
    journal_->push_back(name_ + " exit, running " + runningName());
    Scene::onExit();
  }
  void cleanup() override {
    journal_->push_back(name_ + " cleanup");
    Scene::cleanup();
  }
  // Optional. onEnter tests it first, since calling an empty std::function throws.
  std::function<void()> onEnterHook;

 private:
  // Asks the Director at the moment of the call, which is how the journal shows when the running
  // scene switches. A running scene of another type also gives "none", because the cast yields
  // null for it as well.
  static std::string runningName() {
    auto* running = dynamic_cast<RecordingScene*>(Director::getInstance()->getRunningScene());
    return running ? running->name_ : "none";
  }
  std::string name_;
  Journal* journal_ = nullptr;
};

class DirectorTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the scenes, which write to it when the Director resets
  testing::HeadlessDirector headless;
  // Read from headless, so it must stay declared after it: members are initialised in declaration
  // order.
  Director* director = headless.director();
};

TEST_F(DirectorTest, OneFrameRunsTasksActionsUpdatesTimersDrawingThenDrainsThePool) {
  Scene* scene = headless.runEmptyScene();
  auto* node = engine::create<RecordingNode>(&journal);
  scene->addChild(node);
  // The registrations below are deliberately in another order than the expected journal: the timer
  // is scheduled before the action, and the task is posted after both. The expected order can
  // therefore only come from the phases of the frame.
  node->scheduleUpdate();
  node->schedule([this](float) { journal.push_back("timer"); }, "every-frame");
  node->runAction(CallFunc::create([this] { journal.push_back("action"); }));
  director->getMainThreadQueue().post([this] { journal.push_back("task"); });
  (new DrainProbe(&journal))->autorelease();

  headless.step();

  EXPECT_EQ(journal, (Journal{"task", "action", "update", "timer", "draw", "drain"}));
}

TEST_F(DirectorTest, ReplaceSceneWaitsForTheNextFrameThenExitsCleansUpAndEnters) {
  auto* first = engine::create<RecordingScene>("A", &journal);
  auto* second = engine::create<RecordingScene>("B", &journal);
  EXPECT_EQ(director->getRunningScene(), nullptr);
  // With no scene running, runWithScene takes effect at once, without a step. replaceScene below
  // leaves the old scene current until the frame runs.
  director->runWithScene(first);
  EXPECT_EQ(director->getRunningScene(), first);

  director->replaceScene(second);
  EXPECT_EQ(director->getRunningScene(), first);
  headless.step();

  EXPECT_EQ(director->getRunningScene(), second);
  // A is still the running scene during its own exit, and B is already the running one when it
  // enters. Cleanup of A falls between the two.
  EXPECT_EQ(journal, (Journal{"A enter, running A", "A exit, running A", "A cleanup", "B enter, running B"}));
}

// Tells when it is destroyed.
class ReleaseProbeScene : public Scene {
 public:
  ~ReleaseProbeScene() override {
    if (released) *released = true;
  }
  bool* released = nullptr;
};

TEST_F(DirectorTest, TheOldSceneIsReleasedBeforeTheNewOneEnters) {
  // So that a screen that frees unused frames and textures on entry frees the ones only the old
  // scene used.
  bool released = false;
  bool releasedAtEnter = false;
  auto* old = engine::create<ReleaseProbeScene>();
  old->released = &released;
  director->runWithScene(old);
  headless.step();  // the pool lets go of its creation reference
  auto* next = engine::create<RecordingScene>("B", &journal);
  // Samples the flag at the moment of entry. Looking at it only after the step could not tell a
  // release before the enter from one just after it.
  next->onEnterHook = [&] { releasedAtEnter = released; };
  director->replaceScene(next);
  headless.step();
  EXPECT_TRUE(releasedAtEnter);
}

TEST_F(DirectorTest, ReplaceSceneFromTheNewScenesEnterWaitsAnotherFrameAndTheLastAskedWins) {
  auto* first = engine::create<RecordingScene>("A", &journal);
  auto* second = engine::create<RecordingScene>("B", &journal);
  auto* third = engine::create<RecordingScene>("C", &journal);
  auto* fourth = engine::create<RecordingScene>("D", &journal);
  director->runWithScene(first);
  // This hook runs inside the first step, while the change from A to B is under way. Both requests
  // stay pending until the second step, where D, asked for last, replaces B and C is dropped.
  second->onEnterHook = [&] {
    director->replaceScene(third);
    director->replaceScene(fourth);
  };
  director->replaceScene(second);

  headless.step();
  EXPECT_EQ(director->getRunningScene(), second);
  headless.step();
  EXPECT_EQ(director->getRunningScene(), fourth);
  EXPECT_EQ(journal.back(), "D enter, running D");
  // The lines a scene writes about itself start with its name and a space, so this search finds
  // any enter, exit or cleanup of C.
  for (const std::string& line : journal) EXPECT_EQ(line.find("C "), std::string::npos) << line;
}

TEST_F(DirectorTest, TimersAndActionsStartedDuringASceneChangeCountFromTheNextFrame) {
  auto* first = engine::create<RecordingScene>("A", &journal);
  auto* second = engine::create<RecordingScene>("B", &journal);
  int fired = 0;
  bool actionRan = false;
  second->onEnterHook = [&] {
    // The hook runs in the middle of a frame. If that frame's time counted, the timer would fire
    // one frame early, on the 59th step after the change instead of the 60th.
    second->scheduleOnce([&](float) { ++fired; }, 1.0f, "once");
    second->runAction(CallFunc::create([&] { actionRan = true; }));
  };
  director->runWithScene(first);
  director->replaceScene(second);

  headless.step();  // the change happens here
  EXPECT_FALSE(actionRan);
  headless.step();
  EXPECT_TRUE(actionRan);
  // One frame has passed since the change and the loop adds 58, which makes 59. The step after it
  // is the 60th and completes the second.
  for (int frame = 2; frame < 60; ++frame) headless.step();
  EXPECT_EQ(fired, 0);
  headless.step();  // 60 frames of 1/60 s after the change
  EXPECT_EQ(fired, 1);
}

TEST_F(DirectorTest, StoppedAnimationRunsOnlyQueuedTasksAndTheFirstFrameAfterRestartHasNoTime) {
  auto clock = std::make_unique<ManualFrameClock>();
  // The Director takes ownership of the clock below, so this plain pointer is kept to move time by
  // hand and is valid only while the Director holds that clock.
  ManualFrameClock* frameClock = clock.get();
  director->setFrameClock(std::move(clock));
  Scene* scene = headless.runEmptyScene();
  int timerCalls = 0;
  int tasks = 0;
  scene->schedule([&](float) { ++timerCalls; }, "tick");

  director->stopAnimation();
  director->getMainThreadQueue().post([&] { ++tasks; });
  // These 30 seconds pass while the animation is stopped. The loop turn still runs the queued task
  // but must not reach the timer.
  frameClock->advance(30);
  director->mainLoop();
  EXPECT_EQ(tasks, 1);
  EXPECT_EQ(timerCalls, 0);

  director->startAnimation();
  frameClock->advance(100);
  director->mainLoop();
  // The 100 seconds before the first turn are discarded instead of arriving as one huge delta. The
  // timer has no interval, so it is still called in that frame, with no time passed.
  EXPECT_EQ(director->getDeltaTime(), 0.0f);
  EXPECT_EQ(timerCalls, 1);
  frameClock->advance(0.25);
  director->mainLoop();
  EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.25f);
}

TEST_F(DirectorTest, PausingFreezesActionsAndTimersButKeepsDrawing) {
  Scene* scene = headless.runEmptyScene();
  auto* node = engine::create<RecordingNode>(&journal);
  scene->addChild(node);
  node->schedule([this](float) { journal.push_back("timer"); }, "t");
  node->runAction(CallFunc::create([this] { journal.push_back("action"); }));
  director->pause();
  headless.step();
  EXPECT_EQ(journal, (Journal{"draw"}));
  director->resume();
  headless.step();
  // The second step delivers the action and the timer call that were held back. Pausing delays
  // them and does not drop them.
  EXPECT_EQ(journal, (Journal{"draw", "action", "timer", "draw"}));
}

TEST_F(DirectorTest, MainThreadQueueRunsOtherThreadsTasksAtTheNextTurnAndTasksPostedByTasksOneTurnLater) {
  std::vector<int> order;
  // The worker only posts. The task itself runs inside step on the test's thread, so order needs
  // no lock, and it is still empty after the join.
  std::thread worker([&] {
    director->getMainThreadQueue().post([&] {
      order.push_back(1);
      // Posted while the queue is running its tasks, so it waits for the next turn. A task that
      // keeps posting itself therefore cannot hold up a single frame forever.
      director->getMainThreadQueue().post([&] { order.push_back(2); });
    });
  });
  worker.join();
  EXPECT_TRUE(order.empty());
  headless.step();
  EXPECT_EQ(order, (std::vector<int>{1}));
  headless.step();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DirectorTest, ResetDropsQueuedTasksButKeepsTheQueueThatServicesHold) {
  // Holders of this address must be able to go on using it after a reset, so reset has to empty
  // the queue in place and not replace it.
  MainThreadQueue* queue = &director->getMainThreadQueue();
  bool ran = false;
  queue->post([&] { ran = true; });
  auto* scene = engine::create<RecordingScene>("A", &journal);
  scene->onEnterHook = [] {};
  director->runWithScene(scene);
  director->reset();
  EXPECT_EQ(&director->getMainThreadQueue(), queue);
  EXPECT_EQ(queue->pendingCount(), 0u);
  EXPECT_EQ(director->getRunningScene(), nullptr);
  // Unlike a replacement, where the leaving scene is still current during its exit, reset has
  // already cleared the running scene when A exits, hence "none".
  EXPECT_EQ(journal, (Journal{"A enter, running A", "A exit, running none", "A cleanup"}));
  // A further frame shows that the task was dropped and not merely postponed.
  director->stepFrame(0.1f);
  EXPECT_FALSE(ran);
}

TEST_F(DirectorTest, NowIsTheWallClockInSecondsSinceTheEpoch) {
  EXPECT_DOUBLE_EQ(director->now(), testing::HeadlessDirector::kStartTime);
  headless.wallClock().set(1800000000.5);
  EXPECT_DOUBLE_EQ(director->now(), 1800000000.5);
  headless.advance(2.0f);
  // Neighbouring doubles near 1.8e9 lie about 2.4e-7 apart, so 120 rounded additions can drift by
  // roughly 1.4e-5. The tolerance leaves room for that, where an exact comparison could fail.
  EXPECT_NEAR(director->now(), 1800000002.5, 1e-4);  // 120 additions at 1.8e9 s
}

// The scale is the frame height divided by 768, and the window width is the frame width divided by
// that scale. For 1920 by 1080 this gives 1080 / 768 = 1.40625 and 1920 / 1.40625 = 1365.3334.
struct ResolutionCase {
  Size frame;
  Size expectedWindow;
  float expectedScale;
};

class DesignResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(DesignResolutionTest, FixedHeightKeepsSevenSixtyEightUnitsAndWidthFollowsTheAspect) {
  const ResolutionCase& c = GetParam();
  testing::HeadlessDirector headless(c.frame);
  Director* director = headless.director();
  EXPECT_FLOAT_EQ(director->getWinSize().width, c.expectedWindow.width);
  EXPECT_FLOAT_EQ(director->getWinSize().height, c.expectedWindow.height);
  // The whole window is visible and starts at the origin: the width adapts to the frame, so
  // nothing is cropped or letterboxed.
  EXPECT_EQ(director->getVisibleSize(), director->getWinSize());
  EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
  EXPECT_FLOAT_EQ(headless.view()->getScaleX(), c.expectedScale);
  EXPECT_FLOAT_EQ(headless.view()->getScaleY(), c.expectedScale);
  EXPECT_EQ(director->getWinSizeInPixels(), c.frame);
  EXPECT_EQ(Scene::create()->getContentSize(), director->getWinSize());
}

INSTANTIATE_TEST_SUITE_P(Frames, DesignResolutionTest,
                         ::testing::Values(ResolutionCase{{1024, 768}, {1024, 768}, 1},
                                           ResolutionCase{{2048, 1536}, {1024, 768}, 2},
                                           ResolutionCase{{1920, 1080}, {1365.3334f, 768}, 1.40625f},
                                           ResolutionCase{{800, 1200}, {512, 768}, 1.5625f}));

TEST(View, PixelsFromTheTopLeftBecomeDesignUnitsFromTheBottomLeft) {
  testing::HeadlessDirector headless(Size(2048, 1536));
  EXPECT_EQ(headless.view()->pixelToDesign(Vec2(0, 0)), Vec2(0, 768));
  EXPECT_EQ(headless.view()->pixelToDesign(Vec2(2048, 1536)), Vec2(1024, 0));
  // With a scale of 2, x is 100 / 2 = 50. The y axis also flips: 768 - 1500 / 2 = 18.
  EXPECT_EQ(headless.view()->pixelToDesign(Vec2(100, 1500)), Vec2(50, 18));
  // This direction scales without flipping, so y stays measured from the bottom: 18 * 2 = 36. It
  // is therefore not the inverse of pixelToDesign, which would give 1500.
  EXPECT_EQ(headless.view()->designToPixel(Vec2(50, 18)), Vec2(100, 36));
  EXPECT_EQ(headless.view()->getViewportRect(), Rect(0, 0, 2048, 1536));
  EXPECT_EQ(headless.view()->getViewName(), "Casino");
}

}  // namespace
}  // namespace engine
