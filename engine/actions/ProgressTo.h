#pragma once

#include "engine/actions/ProgressFromTo.h"

namespace engine {

// Moves a ProgressTarget's percentage from its current value to the given one.
class ProgressTo : public ProgressFromTo {
 public:
  static ProgressTo* create(float duration, float percentage);

  bool init(float duration, float percentage) { return ProgressFromTo::init(duration, 0, percentage); }
  void startWithTarget(Node* target) override;
};

}  // namespace engine
