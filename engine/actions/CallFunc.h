#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

// Calls a function when it runs. Placed first in a Sequence (or run alone) it runs on the next
// frame, which is how a handler defers work until it has returned.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> function);

  bool init(std::function<void()> function);
  void update(float progress) override;

 private:
  std::function<void()> function_;
};

}  // namespace engine
