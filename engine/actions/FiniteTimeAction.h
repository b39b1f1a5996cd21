#pragma once

#include "engine/actions/Action.h"

namespace engine {

// An action with a known duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration < 0 ? 0 : duration; }

 protected:
  FiniteTimeAction() = default;

 private:
  float duration_ = 0;
};

}  // namespace engine
