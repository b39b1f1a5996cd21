#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace roulette_test {

// A running empty scene on a headless Director (1024 x 768 unless asked) with the roulette pack's sheet and the
// shared table and menu sheets loaded, the game's audio as the silent double, and the log recorded.
class RouletteFixture : public ::testing::Test {
 protected:
  explicit RouletteFixture(const engine::Size& framePixels = engine::Size(1024, 768));
  ~RouletteFixture() override;

  engine::Scene* scene() const { return scene_; }
  std::vector<std::string> effects() const;
  int effectCount(const std::string& file) const;
  bool logged(const std::string& text) const;

  static engine::Vec2 worldPosition(const engine::Node* node);

  engine::testing::HeadlessDirector director_;
  engine::SilentAudioEngine audio_;

 private:
  engine::Scene* scene_ = nullptr;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace roulette_test

#define EXPECT_VEC2_NEAR(expected, actual, tolerance)      \
  do {                                                     \
    const engine::Vec2 e_ = (expected);                    \
    const engine::Vec2 a_ = (actual);                      \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x of " #actual; \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y of " #actual; \
  } while (0)
