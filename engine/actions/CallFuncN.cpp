/*
 * Stores a function and hands it the node the action runs on; without a target or a function,
 * update() does nothing.
 */
#include "engine/actions/CallFuncN.h"

#include "engine/base/Create.h"

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
  return engine::create<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
  function_ = std::move(function);
  return true;
}

void CallFuncN::update(float) {
  if (target_ && function_) function_(target_);
}

}  // namespace engine
