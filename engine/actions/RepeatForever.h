#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an interval action again and again until stopped. Time left over when a run ends goes into
// the next run (at most one run's worth: a long frame does not replay missed runs).
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);

  bool init(ActionInterval* action);
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }

 private:
  RefPtr<ActionInterval> inner_;
};

}  // namespace engine
