#include "engine/actions/DelayTime.h"

#include "engine/base/Create.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
  return engine::create<DelayTime>(duration);
}

}  // namespace engine
