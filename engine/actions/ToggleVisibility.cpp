/*
 * Flips the target's visibility on each update, whatever the progress, so a second update would
 * undo the first.
 */
#include "engine/actions/ToggleVisibility.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

ToggleVisibility* ToggleVisibility::create() {
  return engine::create<ToggleVisibility>();
}

void ToggleVisibility::update(float) {
  if (target_) target_->setVisible(!target_->isVisible());
}

}  // namespace engine
