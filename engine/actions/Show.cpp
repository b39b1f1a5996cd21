/*
 * Shows the target when updated, whatever the progress; without a target it does nothing.
 */
#include "engine/actions/Show.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
  return engine::create<Show>();
}

void Show::update(float) {
  if (target_) target_->setVisible(true);
}

}  // namespace engine
