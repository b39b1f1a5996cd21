#pragma once

#include "engine/base/WallClock.h"

namespace engine {

// A wall clock that tests set and advance.
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(double now = 0) : now_(now) {}
  double now() const override { return now_; }
  void set(double now) { now_ = now; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

}  // namespace engine
