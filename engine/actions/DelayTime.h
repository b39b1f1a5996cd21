#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Does nothing for its duration: the pause of a Sequence.
class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  bool init(float duration) { return initWithDuration(duration); }
};

}  // namespace engine
