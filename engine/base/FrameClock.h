#pragma once

namespace engine {

// Monotonic time that drives frames: seconds from an arbitrary start.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double seconds() const = 0;
};

}  // namespace engine
