#pragma once

namespace engine {

// Calendar time: seconds since the Unix epoch, with fraction.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual double now() const = 0;
};

}  // namespace engine
