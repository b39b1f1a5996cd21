/*
 * Stores a function and calls it from update(), ignoring the progress; without a target or a
 * function nothing happens.
 */
#include "engine/actions/CallFunc.h"

#include "engine/base/Create.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
  return engine::create<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
  function_ = std::move(function);
  return true;
}

void CallFunc::update(float) {
  if (target_ && function_) function_();
}

}  // namespace engine
