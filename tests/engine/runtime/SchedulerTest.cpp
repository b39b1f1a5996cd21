/*
 * Checks when the Scheduler calls timers and per-frame updates, and what happens when callbacks
 * schedule, unschedule or destroy things while it runs. Time moves only through headless.step,
 * mostly in steps of 0.1 s, so call times and counts are exact to the frame. A timer is identified
 * by its target together with its key, and the tests for replacement, independence and removal
 * rest on that pair. Node timers also follow the node: they wait while it is paused or off stage
 * and are dropped on cleanup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  // Measures from the harness's start time, so the expected call times can be written as small
  // numbers.
  double elapsed() const { return Director::getInstance()->now() - testing::HeadlessDirector::kStartTime; }
  // Steps of 0.1 s until `seconds` have passed.
  void run(double seconds) {
    // Rounds to the nearest whole number of steps, so 0.3 gives 3. A plain cast would lose a step
    // whenever the product fell just below an integer.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 10)); ++i) headless.step(0.1f);
  }

  testing::HeadlessDirector headless;
  Scene* scene = headless.runEmptyScene();
};

struct TimerCase {
  const char* name;
  float interval;
  unsigned repeat;
  float delay;
  double runFor;
  std::vector<double> callTimes;
  // Matches callTimes entry by entry; the test indexes both with the same counter.
  std::vector<float> dts;
};

class TimerTimingTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

// The first dt counts from the scheduling and the later ones from the previous call. TickSound
// therefore gets 5 once and then 1 each time.
TEST_P(TimerTimingTest, CallsComeAtTheDelayThenEveryIntervalWithTheTimeSinceTheLastCall) {
  const TimerCase& c = GetParam();
  std::vector<double> times;
  std::vector<float> dts;
  scene->schedule(
      [&](float dt) {
        times.push_back(elapsed());
        dts.push_back(dt);
      },
      c.interval, c.repeat, c.delay, "timer");
  run(c.runFor);

  // An ASSERT and not an EXPECT, because the loop below indexes the expected vectors by the number
  // of recorded calls.
  ASSERT_EQ(times.size(), c.callTimes.size());
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(times[i], c.callTimes[i], 1e-4) << "call " << i;
    EXPECT_NEAR(dts[i], c.dts[i], 1e-4) << "call " << i;
  }
}

// In QuantisedToFrames the 0.25 s interval is first exceeded at 0.3 s, and the callback receives
// 0.3. The count then starts again from zero, so the next call comes at 0.6 and not at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Timers, TimerTimingTest,
    ::testing::Values(
        TimerCase{"EverySecondForever", 1, Node::kRepeatForever, 0, 3.05, {1, 2, 3}, {1, 1, 1}},
        // repeat counts the calls after the first
        TimerCase{"RepeatTwice", 1, 2, 0, 6, {1, 2, 3}, {1, 1, 1}},
        // "tick-sound": first call at the delay, then every second, 11 calls in all
        TimerCase{
            "TickSound", 1, 10, 5, 20, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        TimerCase{"OnceAfterDelay", 0, 0, 0.5f, 3, {0.5}, {0.5f}},
        TimerCase{"EveryFrame", 0, Node::kRepeatForever, 0, 0.3, {0.1, 0.2, 0.3}, {0.1f, 0.1f, 0.1f}},
        // frames of 0.1 s quantise a 0.25 s interval to 0.3 s, with no catching up
        TimerCase{"QuantisedToFrames", 0.25f, Node::kRepeatForever, 0, 1, {0.3, 0.6, 0.9}, {0.3f, 0.3f, 0.3f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, TimersAtSixtyFramesASecondFireOnTheFrameThatCompletesTheInterval) {
  int calls = 0;
  scene->schedule([&](float) { ++calls; }, 1.0f, "second");
  // Runs 59 frames, one short of a second. Sixty additions of a rounded 1/60 need not add up to
  // exactly 1, so the next step checks that the call does not slip to frame 61.
  for (int frame = 1; frame < 60; ++frame) headless.step();
  EXPECT_EQ(calls, 0);
  headless.step();
  EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyReplacesAndRestartsIt) {
  std::vector<std::string> calls;
  scene->schedule([&](float) { calls.push_back("old"); }, 1.0f, "key");
  run(0.5);
  scene->schedule([&](float) { calls.push_back("new"); }, 1.0f, "key");
  run(0.9);
  // The old timer would have fired at 1.0 s, inside this run, so the empty list also shows that it
  // is gone.
  EXPECT_TRUE(calls.empty());  // the new one counts from the rescheduling: due at 1.5 s
  run(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
  EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, TheSameKeyOnDifferentTargetsIsIndependentIncludingTargetsThatAreNotNodes) {
  Node* node = Node::create();
  scene->addChild(node);
  struct Singleton {
  } singleton;
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  int nodeCalls = 0, singletonCalls = 0;
  node->schedule([&](float) { ++nodeCalls; }, 1.0f, "user-sync");
  // The target is only an address to the scheduler, so any object can serve as one. No node
  // cleanup covers it, which is why the test unschedules it by hand at the end.
  scheduler->schedule([&](float) { ++singletonCalls; }, &singleton, 0.5f, false, "user-sync");
  run(1);
  node->unschedule("user-sync");
  run(1);
  EXPECT_EQ(nodeCalls, 1);
  // Two seconds at 0.5 s make four calls; unscheduling the node's timer with the same key halfway
  // through did not touch this one.
  EXPECT_EQ(singletonCalls, 4);
  EXPECT_FALSE(node->isScheduled("user-sync"));
  EXPECT_TRUE(scheduler->isScheduled("user-sync", &singleton));
  scheduler->unscheduleAllForTarget(&singleton);
  EXPECT_FALSE(scheduler->isScheduled("user-sync", &singleton));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleOrRescheduleThemselvesAndOthers) {
  int selfStopping = 0, rescheduled = 0, victim = 0;
  scene->schedule(
      [&](float) {
        if (++selfStopping == 2) scene->unschedule("self");
      },
      "self");
  scene->schedule(
      [&](float) {
        ++rescheduled;
        scene->unschedule("victim");
        // Reuses the key of the timer that is making its last call. Retiring the finished timer
        // must not take the new one with it.
        scene->scheduleOnce([&](float) { rescheduled += 100; }, 0.2f, "again");
      },
      0.0f, 0, 0.1f, "again");
  scene->schedule([&](float) { ++victim; }, "victim");  // scheduled after "again": never reached
  run(1);
  EXPECT_EQ(selfStopping, 2);
  // One from the first call at 0.1 s, and 100 from the rescheduled one that follows 0.2 s later.
  EXPECT_EQ(rescheduled, 101);
  EXPECT_EQ(victim, 0);
  EXPECT_FALSE(scene->isScheduled("again"));
}

TEST_F(SchedulerTest, IsScheduledIsFalseOnceAOneShotTimerHasFiredEvenInsideItsCallback) {
  // Starts as true so that a callback that never ran would fail the test too.
  bool seenInside = true;
  scene->scheduleOnce([&](float) { seenInside = scene->isScheduled("try-again"); }, 1.0f, "try-again");
  EXPECT_TRUE(scene->isScheduled("try-again"));
  run(1);
  EXPECT_FALSE(seenInside);
  EXPECT_FALSE(scene->isScheduled("try-again"));
}

TEST_F(SchedulerTest, NodeTimersWaitWhileTheNodeIsOffStageAndDieOnCleanup) {
  Node* node = Node::create();
  // The node has no parent for part of the test, so this reference keeps it alive while the frames
  // run.
  node->retain();
  int calls = 0;
  node->schedule([&](float) { ++calls; }, "tick");
  run(0.5);
  EXPECT_EQ(calls, 0);  // not running yet

  scene->addChild(node);
  run(0.3);
  EXPECT_EQ(calls, 3);

  node->removeFromParentAndCleanup(false);  // exit only: paused, kept
  run(0.3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(node->isScheduled("tick"));
  scene->addChild(node);
  run(0.1);
  EXPECT_EQ(calls, 4);

  node->removeFromParent();  // with cleanup
  EXPECT_FALSE(node->isScheduled("tick"));
  // Adding the node back does not revive a timer that cleanup dropped; the count stays at 4.
  scene->addChild(node);
  run(0.3);
  EXPECT_EQ(calls, 4);
  node->release();
}

TEST_F(SchedulerTest, APausedNodeStaysPausedWhenItSchedulesMore) {
  int calls = 0;
  scene->schedule([&](float) { ++calls; }, "first");
  scene->pause();
  // A timer added to a paused node has to start out paused as well. If it ran, calls would already
  // be 3 after the next run.
  scene->schedule([&](float) { ++calls; }, "second");
  run(0.3);
  EXPECT_EQ(calls, 0);
  scene->resume();
  run(0.1);
  // One step after the resume calls each of the two timers once, with nothing made up for the
  // paused frames.
  EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerTest, ANodeMayRemoveAndDestroyItselfFromItsOwnTimer) {
  Node* node = Node::create();
  scene->addChild(node);
  int calls = 0;
  node->schedule(
      [node, &calls](float) {
        ++calls;
        node->removeFromParent();  // the last reference goes with it
      },
      "close-on-leave");
  run(0.5);
  // Five frames run but only the first makes a call, since leaving the scene with cleanup drops
  // the timer.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, ManyTimersUnscheduledBetweenFramesLeaveTheRestFiringAndCanBeScheduledAgain) {
  std::vector<Node*> nodes;
  std::vector<int> calls(100, 0);
  for (int i = 0; i < 100; ++i) {
    nodes.push_back(Node::create());
    scene->addChild(nodes.back());
    nodes.back()->schedule([&calls, i](float) { ++calls[i]; }, 0.5f, "tick");
  }
  run(0.5);
  for (int i = 0; i < 100; i += 2) nodes[i]->unscheduleAllCallbacks();
  // Schedules again on a target whose timers were all just removed, before any frame has run in
  // between.
  nodes[0]->schedule([&calls](float) { calls[0] += 10; }, 0.5f, "tick");
  run(0.5);
  // Odd nodes fire in both halves, even ones only in the first. Node 0 is checked on its own: 1 +
  // 10 = 11.
  for (int i = 1; i < 100; ++i) EXPECT_EQ(calls[i], i % 2 ? 2 : 1) << i;
  EXPECT_EQ(calls[0], 11);
  EXPECT_FALSE(nodes[2]->isScheduled("tick"));
  // 50 untouched odd timers plus the one scheduled again; removed timers must not be counted.
  EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 51u);
}

class UpdatingNode : public Node {
 public:
  UpdatingNode(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  // Logs dt in tenths of a second. Adding 0.5 before the cast rounds to the nearest, so 0.1 is
  // logged as 1 even if the float product is slightly below it.
  void update(float dt) override { log_->push_back(name_ + ":" + std::to_string(static_cast<int>(dt * 10 + 0.5f))); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenInTheOrderTheyWereScheduledAndStopWhenUnscheduled) {
  std::vector<std::string> log;
  auto* a = new UpdatingNode(&log, "a");
  auto* b = new UpdatingNode(&log, "b");
  auto* c = new UpdatingNode(&log, "c");
  for (Node* node : {static_cast<Node*>(a), static_cast<Node*>(b), static_cast<Node*>(c)}) {
    scene->addChild(node);
    // An object made with new starts with one reference belonging to its creator. The scene has
    // taken its own by now, so giving this one up leaves the scene as the owner.
    node->release();
  }
  b->scheduleUpdate();
  a->scheduleUpdate();
  // Scheduled last but called first, because lower priorities run earlier. b and a share the
  // default priority and keep the order in which they were scheduled.
  c->scheduleUpdateWithPriority(-1);
  headless.step(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"c:1", "b:1", "a:1"}));
  log.clear();
  b->unscheduleUpdate();
  headless.step(0.2f);
  EXPECT_EQ(log, (std::vector<std::string>{"c:2", "a:2"}));
}

TEST_F(SchedulerTest, UnscheduleAllCallbacksStopsTimersAndTheUpdate) {
  std::vector<std::string> log;
  auto* node = new UpdatingNode(&log, "n");
  scene->addChild(node);
  node->release();
  node->scheduleUpdate();
  node->schedule([&](float) { log.push_back("timer"); }, "t");
  // One call has to remove both kinds of callback, the keyed timer and the per-frame update.
  node->unscheduleAllCallbacks();
  run(0.5);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Director::getInstance()->getScheduler()->isUpdateScheduled(node));
}

}  // namespace
}  // namespace engine
