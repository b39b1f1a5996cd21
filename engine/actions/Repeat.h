#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an action `times` times in a row, restarting it from its target's state each time.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);

  bool init(FiniteTimeAction* action, unsigned times);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float progress) override;

 private:
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 0;
  unsigned completed_ = 0;
};

}  // namespace engine
