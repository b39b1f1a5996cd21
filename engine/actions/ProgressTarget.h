#pragma once

namespace engine {

// What progress actions drive: a node that shows a percentage (0 to 100), such as a progress bar or
// ring. Such nodes derive from Node and from this.
class ProgressTarget {
 public:
  virtual float getPercentage() const = 0;
  virtual void setPercentage(float percentage) = 0;

 protected:
  ~ProgressTarget() = default;
};

}  // namespace engine
