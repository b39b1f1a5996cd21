#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class ProgressTarget;

// Moves a ProgressTarget's percentage from one value to another. On any other node it does nothing.
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);

  bool init(float duration, float fromPercentage, float toPercentage);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 protected:
  ProgressTarget* progressTarget_ = nullptr;
  float from_ = 0;
  float to_ = 100;
};

}  // namespace engine
