/*
 * Sizes the node to the window as it is at init, with its anchor at the lower-left corner.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Create.h"
#include "engine/runtime/Director.h"

namespace engine {

Layer* Layer::create() {
  return engine::create<Layer>();
}

bool Layer::init() {
  setAnchorPoint(Vec2::ZERO);
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace engine
