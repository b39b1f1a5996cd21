#pragma once

#include <chrono>

#include "engine/base/FrameClock.h"

namespace engine {

// The program's frame clock: the system's steady clock.
class SteadyFrameClock : public FrameClock {
 public:
  double seconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace engine
