/*
 * Interpolates a node's colour channel by channel, from the colour read at start to the one given
 * at init.
 */
#include "engine/actions/TintTo.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Blends one channel in float and clamps before the cast, since converting an out-of-range float
// to uint8_t is undefined. From 200 to 250, progress 1.2 gives 260, which becomes 255.
uint8_t mix(uint8_t from, uint8_t to, float progress) {
  const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * progress;
  return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));  // overshooting easings
}

}  // namespace

TintTo* TintTo::create(float duration, const Color3B& color) {
  return engine::create<TintTo>(duration, color);
}

bool TintTo::init(float duration, const Color3B& color) {
  to_ = color;
  return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintTo::update(float progress) {
  if (!target_) return;
  target_->setColor({mix(from_.r, to_.r, progress), mix(from_.g, to_.g, progress), mix(from_.b, to_.b, progress)});
}

}  // namespace engine
