/*
 * Interpolates a node's opacity linearly between the value read at start and the one given at
 * init.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return engine::create<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
  to_ = opacity;
  return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read here rather than in init, so a fade late in a Sequence begins from the opacity its
  // predecessors left.
  from_ = target->getOpacity();
}

void FadeTo::update(float progress) {
  if (!target_) return;
  // From 200 to 100, a progress of 0.25 gives 200 - 100 * 0.25 = 175.
  const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * progress;
  // Overshooting easings take progress beyond [0, 1]: keep the value a byte.
  target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace engine
