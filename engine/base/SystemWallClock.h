#pragma once

#include <chrono>

#include "engine/base/WallClock.h"

namespace engine {

// The program's wall clock: the system clock.
class SystemWallClock : public WallClock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace engine
