#pragma once

#include <cstdint>

#include "engine/base/ManualFrameClock.h"
#include "engine/base/ManualWallClock.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/NullRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

namespace engine {
class Scene;
}

namespace engine::testing {

// The Director as a test wants it, for the fixture's lifetime: reset to a fresh state, manual frame
// and wall clocks, a NullRenderer, a view of the given pixel size with the game's design resolution
// (1024 x 768, fixed height) and the shared random engine seeded. Destroying it resets the Director
// again, which runs the running scene's exit and cleanup: in a fixture, declare it after whatever
// those handlers touch.
class HeadlessDirector {
 public:
  static constexpr float kFrame = 1.0f / 60;
  static constexpr double kStartTime = 1700000000.0;  // wall clock at the start, seconds since the epoch
  static constexpr uint32_t kRandomSeed = 5489;       // the shared random engine starts from this

  explicit HeadlessDirector(const Size& framePixels = Size(1024, 768));
  ~HeadlessDirector();
  HeadlessDirector(const HeadlessDirector&) = delete;
  HeadlessDirector& operator=(const HeadlessDirector&) = delete;

  Director* director() const { return Director::getInstance(); }
  View* view() const { return director()->getView(); }
  ManualWallClock& wallClock() { return *wallClock_; }
  NullRenderer& renderer() { return *renderer_; }

  // A new empty scene, made the running one.
  Scene* runEmptyScene();

  // One loop turn of exactly dt; the clocks move by dt first.
  void step(float dt = kFrame);
  // Loop turns of frameDt until `seconds` have passed (the last turn takes the remainder).
  void advance(float seconds, float frameDt = kFrame);

  // Touches at design points (origin bottom-left).
  void touchDown(const Vec2& point, int id = 0);
  void touchMove(const Vec2& point, int id = 0);
  void touchUp(const Vec2& point, int id = 0);
  void touchCancel(const Vec2& point, int id = 0);
  void tap(const Vec2& point, int id = 0);
  // Down at `from`, `moves` evenly spaced moves ending at `to`, up at `to`.
  void drag(const Vec2& from, const Vec2& to, int moves = 4, int id = 0);

 private:
  ManualFrameClock* frameClock_ = nullptr;
  ManualWallClock* wallClock_ = nullptr;
  NullRenderer* renderer_ = nullptr;
};

}  // namespace engine::testing
