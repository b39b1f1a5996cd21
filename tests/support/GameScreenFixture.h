#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace engine::testing {

// A running empty scene on a headless Director (1024 x 768 unless asked), the table, menu and avatar
// sheets of the generated content loaded with a game's own `sheets` from the packs staged beside
// it, the game's HTTP and audio as doubles, and the log recorded.
class GameScreenFixture : public ::testing::Test {
 protected:
  explicit GameScreenFixture(std::initializer_list<const char*> sheets = {},
                             const engine::Size& framePixels = engine::Size(1024, 768));
  ~GameScreenFixture() override;

  engine::Scene* scene() const { return scene_; }
  // The sounds played so far, in order.
  std::vector<std::string> effects() const;
  int effectCount(const std::string& file) const;
  bool logged(const std::string& text) const;  // some line contains the text
  void clearLog();

  // A node's anchor point in world space.
  static engine::Vec2 worldPosition(const engine::Node* node);

  HeadlessDirector director_;
  engine::RecordingHttpClient http_;
  engine::SilentAudioEngine audio_;

 private:
  engine::Scene* scene_ = nullptr;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace engine::testing

#define EXPECT_VEC2_NEAR(expected, actual, tolerance)      \
  do {                                                     \
    const engine::Vec2 e_ = (expected);                    \
    const engine::Vec2 a_ = (actual);                      \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x of " #actual; \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y of " #actual; \
  } while (0)
