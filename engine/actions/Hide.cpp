/*
 * Hides the target when updated, whatever the progress; without a target it does nothing.
 */
#include "engine/actions/Hide.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
  return engine::create<Hide>();
}

void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

}  // namespace engine
