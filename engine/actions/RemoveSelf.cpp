/*
 * Takes the target out of its parent when updated, passing on the cleanup flag; progress is
 * ignored.
 */
#include "engine/actions/RemoveSelf.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
  return engine::create<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
