/*
 * Builds a root node anchored at its lower-left corner, with the window size read once, when
 * init() runs.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Create.h"
#include "engine/runtime/Director.h"

namespace engine {

Scene* Scene::create() {
  return engine::create<Scene>();
}

bool Scene::init() {
  setAnchorPoint(Vec2::ZERO);
  setIgnoreAnchorPointForPosition(true);
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace engine
