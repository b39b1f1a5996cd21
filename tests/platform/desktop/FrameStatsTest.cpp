/*
 * Checks the frame statistics: percentiles, the rows kept for each screen, the printed report and
 * the name a screen goes by. Frame times are passed in and not read from a clock, so the expected
 * seconds are exact.
 */
#include "platform/desktop/FrameStats.h"

#include <gtest/gtest.h>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

using std::chrono::milliseconds;

TEST(FrameStatsTest, PercentilesAreNearestRank) {
  std::vector<float> hundred;
  // Filled from 100 down to 1, so the percentile cannot rely on sorted samples.
  for (int i = 100; i >= 1; --i) hundred.push_back(static_cast<float>(i));
  struct Case {
    std::vector<float> samples;
    double q;
    float expected;
  };
  // The rank is q percent of the count, rounded up. For three samples at 99 that is 2.97, so the
  // third smallest, 3; for a hundred at 0.5 it is the first, 1. No samples give 0.
  const Case cases[] = {
      {hundred, 99, 99}, {hundred, 50, 50},  {hundred, 100, 100}, {hundred, 0.5, 1},
      {{7}, 99, 7},      {{3, 1, 2}, 99, 3}, {{}, 99, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameStats::percentile(c.samples, c.q), c.expected) << c.q;
}

TEST(FrameStatsTest, FramesGoToTheirScreenInTheOrderScreensFirstRan) {
  const auto start = std::chrono::steady_clock::time_point{};
  FrameStats stats(start);
  // After the name come the frame's milliseconds, the part spent stepping, the draw calls and the
  // time of the frame.
  stats.record("WelcomeLayer", 2, 1, 10, start + milliseconds(500));
  stats.record("MainMenuLayer", 4, 1, 10, start + milliseconds(2500));
  stats.record("SlotLayer", 9, 6, 20, start + milliseconds(4000));
  stats.record("SlotLayer", 3, 2, 30, start + milliseconds(4016));
  stats.record("MainMenuLayer", 5, 1, 10, start + milliseconds(9000));  // back to the lobby: the same row

  ASSERT_EQ(stats.screens().size(), 3u);
  EXPECT_EQ(stats.screens()[1].name, "MainMenuLayer");
  EXPECT_EQ(stats.screens()[1].milliseconds, (std::vector<float>{4, 5}));
  // The first visit at 2500 ms counts; the return at 9000 ms does not move it.
  EXPECT_DOUBLE_EQ(stats.firstSeconds("MainMenuLayer"), 2.5);
  EXPECT_DOUBLE_EQ(stats.firstSeconds("SlotLayer"), 4);
  // A negative time marks a screen that never ran.
  EXPECT_LT(stats.firstSeconds("Rummy"), 0);
  EXPECT_GT(stats.screens()[2].peakResidentKiB, 0);

  const std::string report = stats.report("llvmpipe", 1024, 768);
  EXPECT_NE(report.find("llvmpipe; 1024x768\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nscreen "), std::string::npos) << report;
  EXPECT_NE(report.find(" peak_MiB\n"), std::string::npos) << report;
  const size_t welcome = report.find("\nWelcomeLayer"), lobby = report.find("\nMainMenuLayer"),
               slots = report.find("\nSlotLayer");
  // find gives the largest size_t when it finds nothing, so a missing first or second name fails a
  // comparison below; only the last one needs its own check.
  ASSERT_NE(slots, std::string::npos) << report;
  EXPECT_LT(welcome, lobby);
  EXPECT_LT(lobby, slots);
  // Two frames of 9 and 3 ms (6 and 2 of them stepping) in 20 and 30 draw calls.
  EXPECT_NE(report.find("SlotLayer                     4.00       2    3.00    9.00    9.00      6.00    25.0"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("peak resident memory: "), std::string::npos);
}

class ProbeScreenLayer : public engine::Layer {};

TEST(FrameStatsTest, AScreenIsNamedAfterTheLayerItWasBuiltFrom) {
  EXPECT_EQ(FrameStats::screenName(nullptr), "(none)");
  engine::RefPtr<engine::Scene> scene = engine::Scene::create();
  // With no layer in it, the scene goes by its own type.
  EXPECT_EQ(FrameStats::screenName(scene.get()), "engine::Scene");
  scene->addChild(engine::create<ProbeScreenLayer>());
  scene->addChild(engine::Layer::create());  // a popup over it does not rename the screen
  EXPECT_EQ(FrameStats::screenName(scene.get()), "(anonymous namespace)::ProbeScreenLayer");
}

}  // namespace
