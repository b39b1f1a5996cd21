#pragma once

#include "engine/base/FrameClock.h"

namespace engine {

// A frame clock that moves only when told: tests step time exactly.
class ManualFrameClock : public FrameClock {
 public:
  double seconds() const override { return seconds_; }
  void advance(double dt) { seconds_ += dt; }
  void set(double seconds) { seconds_ = seconds; }

 private:
  double seconds_ = 0;
};

}  // namespace engine
