#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// What a session cost, screen by screen (--frame-stats): how long each frame took to step and
// draw, with the GL finished, the peak resident memory while the screen ran, and when it first
// ran after start-up. A screen is named after the layer that makes the running scene, so a lobby
// opened twice is one row.
class FrameStats {
 public:
  struct Screen {
    std::string name;
    double firstSeconds = 0;  // of the first frame, since start-up
    std::vector<float> milliseconds;
    std::vector<float> stepMilliseconds;  // the step alone: updates and the draw calls sent, not waited for
    size_t drawCalls = 0;                 // summed over the frames
    long peakResidentKiB = 0;
  };

  explicit FrameStats(std::chrono::steady_clock::time_point start) : start_(start) {}

  // The name of the running screen: the class of the scene's first child, the layer the screen
  // was built from; "(none)" with no scene.
  static std::string screenName(const engine::Node* scene);
  // The process's peak resident set so far, in KiB.
  static long peakResidentKiB();
  // The nearest-rank percentile (0 < q <= 100) of the samples; 0 with none.
  static float percentile(std::vector<float> samples, double q);

  // One frame of the named screen that ended `now`: `milliseconds` in all, `stepMilliseconds` of
  // them before the GL was waited for, in `drawCalls` draw calls.
  void record(const std::string& screen, float milliseconds, float stepMilliseconds, size_t drawCalls,
              std::chrono::steady_clock::time_point now);
  // The first frame of a screen of that name, in seconds since start-up; negative when none ran.
  double firstSeconds(const std::string& screen) const;
  const std::vector<Screen>& screens() const { return screens_; }

  // The table: one row a screen in the order they first ran, then the process's peak memory.
  // `renderer` and the frame size head it.
  std::string report(const std::string& renderer, int width, int height) const;

 private:
  std::chrono::steady_clock::time_point start_;
  std::vector<Screen> screens_;
  size_t current_ = 0;  // the row of the last frame, so a frame rarely searches
};
