/*
 * Keeps the enabled and selected flags of a pressable node and runs its callback on activation.
 * Subclasses extend the state methods to change what is drawn.
 */
#include "engine/scene/MenuItem.h"

#include "engine/base/Create.h"

namespace engine {

MenuItem* MenuItem::create(Callback callback) {
  return engine::create<MenuItem>(std::move(callback));
}

bool MenuItem::init() {
  return init(nullptr);
}

bool MenuItem::init(Callback callback) {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  callback_ = std::move(callback);
  return true;
}

void MenuItem::setEnabled(bool enabled) {
  enabled_ = enabled;
}

void MenuItem::selected() {
  selected_ = true;
}

void MenuItem::unselected() {
  selected_ = false;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may release the last other reference to this item.
  RefPtr<MenuItem> keepAlive(this);
  // The callback may replace itself; call a copy.
  const Callback callback = callback_;
  callback(this);
}

}  // namespace engine
