#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace table_test {

// A running empty scene on a headless 1024 x 768 Director, the table, menu and avatar sheets of
// the generated content loaded, the game's HTTP and audio as doubles, and the log recorded.
class TableViewFixture : public ::testing::Test {
 protected:
  TableViewFixture();
  ~TableViewFixture() override;

  engine::Scene* scene() const { return scene_; }
  // The sounds played so far, in order.
  std::vector<std::string> effects() const;
  int effectCount(const std::string& file) const;
  bool logged(const std::string& text) const;  // some line contains the text
  void clearLog();

  // A node's anchor point in world space.
  static engine::Vec2 worldPosition(const engine::Node* node);

  engine::testing::HeadlessDirector director_;
  engine::RecordingHttpClient http_;
  engine::SilentAudioEngine audio_;

 private:
  engine::Scene* scene_ = nullptr;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace table_test

#define EXPECT_VEC2_NEAR(expected, actual, tolerance)      \
  do {                                                     \
    const engine::Vec2 e_ = (expected);                    \
    const engine::Vec2 a_ = (actual);                      \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x of " #actual; \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y of " #actual; \
  } while (0)
