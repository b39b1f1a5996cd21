/*
 * Works out visibility from progress alone, so uneven frame times cannot shift the pattern.
 */
#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

Blink* Blink::create(float duration, int blinks) {
  return engine::create<Blink>(duration, blinks);
}

bool Blink::init(float duration, int blinks) {
  if (blinks < 1) return false;
  blinks_ = blinks;
  return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originallyVisible_ = target->isVisible();
}

void Blink::stop() {
  if (target_) target_->setVisible(originallyVisible_);
  ActionInterval::stop();
}

void Blink::update(float progress) {
  // At full progress the visibility is left for stop() to restore.
  if (!target_ || progress >= 1) return;
  const float slice = 1.0f / static_cast<float>(blinks_);
  // With 2 blinks a slice is 0.5: progress 0.6 leaves 0.1, hidden; 0.8 leaves 0.3, shown.
  target_->setVisible(std::fmod(progress, slice) > slice / 2);
}

}  // namespace engine
