/*
 * Drives an application through launch, background, foreground and the run loop without a real
 * window. The recording subclass notes each callback and passes pauses on to the Director, so a
 * test can compare the order of calls with the Director's state. Each test creates the headless
 * Director before the application, because the callbacks reach it through Director::getInstance().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
namespace {

// The two flags must be set before launch() or run(), since the launch callback reads them.
class RecordingApplication : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    calls.push_back("launch");
    if (endOnLaunch) Director::getInstance()->end();
    return launches;
  }
  void applicationDidEnterBackground() override {
    calls.push_back("background");
    Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    calls.push_back("foreground");
    Director::getInstance()->startAnimation();
  }

  bool launches = true;
  bool endOnLaunch = false;
  std::vector<std::string> calls;
};

TEST(Application, ThePlatformsEntryPointsReachTheDelegate) {
  testing::HeadlessDirector headless;
  RecordingApplication app;
  // Constructing the application is enough to register it as the instance.
  EXPECT_EQ(Application::getInstance(), &app);
  EXPECT_TRUE(app.launch());
  app.enterBackground();
  EXPECT_FALSE(headless.director()->isAnimating());
  app.enterForeground();
  EXPECT_TRUE(headless.director()->isAnimating());
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
  EXPECT_EQ(View::getSurfaceAttributes().stencilBits, 8);
  EXPECT_EQ(View::getSurfaceAttributes().depthBits, 24);
  EXPECT_DOUBLE_EQ(headless.director()->getAnimationInterval(), 1.0 / 60);
  EXPECT_FALSE(headless.director()->isDisplayStats());
}

TEST(Application, RunReportsAFailedLaunchAndEndsWhenTheDirectorEnds) {
  testing::HeadlessDirector headless;
  RecordingApplication failing;
  failing.launches = false;
  EXPECT_EQ(failing.run(), 1);

  RecordingApplication ending;  // ends the Director from its launch: no frame runs
  ending.endOnLaunch = true;
  EXPECT_EQ(ending.run(), 0);
  // Covers both runs above: neither the refused launch nor the one that ended the Director drew a
  // frame.
  EXPECT_EQ(headless.director()->getTotalFrames(), 0u);
}

TEST(Application, RunStepsTheDirectorUntilThePlatformsPumpSaysStop) {
  testing::HeadlessDirector headless;
  headless.director()->setAnimationInterval(0);  // no waiting between turns in a test
  RecordingApplication app;
  int pumps = 0;
  // The pump is asked before each step. It answers yes at 1 and 2 and no at 3, so three calls give
  // two frames, and stopping this way still returns 0.
  EXPECT_EQ(app.run([&] { return ++pumps < 3; }), 0);
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(headless.director()->getTotalFrames(), 2u);
}

}  // namespace
}  // namespace engine
