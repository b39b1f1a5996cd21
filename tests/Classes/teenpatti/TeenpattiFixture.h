#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace teenpatti_test {

// A running empty scene on a headless 1024 x 768 Director with the table, menu, avatar and Teen
// Patti sheets loaded (the pack as the generator stages it), the game's settings, HTTP and audio
// as doubles, and the log recorded. User starts afresh with the coins a test gives it.
class TeenpattiFixture : public ::testing::Test {
 protected:
  TeenpattiFixture();
  ~TeenpattiFixture() override;

  engine::Scene* scene() const { return scene_; }
  void setCoins(uint64_t coins);
  std::vector<std::string> effects() const;
  int effectCount(const std::string& file) const;
  bool logged(const std::string& text) const;

  // The middle of a node's box, in world space: where a finger taps it.
  static engine::Vec2 centreOf(const engine::Node* node);
  // A point of the node's own space, in world space.
  static engine::Vec2 world(const engine::Node* node, const engine::Vec2& local);

  engine::testing::HeadlessDirector director_;
  engine::MemoryUserDefault store_;
  engine::RecordingHttpClient http_;
  engine::SilentAudioEngine audio_;

 private:
  engine::Scene* scene_ = nullptr;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace teenpatti_test
