#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action spread over its duration: each step adds dt to the elapsed time and applies the
// progress elapsed / duration, reaching exactly 1 on its last step.
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  double getElapsed() const { return elapsed_; }

 protected:
  ActionInterval() = default;
  bool initWithDuration(float duration);
  float progress() const;

 private:
  double elapsed_ = 0;
};

}  // namespace engine
