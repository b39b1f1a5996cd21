#pragma once

#include <new>
#include <utility>

namespace engine {

// The uniform body of a static create(...): constructs T, runs init(args...), and returns the
// object autoreleased, or null (and the object gone) when init fails.
//
//   static PopupLayer* create(const std::string& text) { return engine::create<PopupLayer>(text); }
//
// T's default constructor and init must be reachable from here (public, or friend this function).
template <typename T, typename... Args>
T* create(Args&&... args) {
  T* object = new (std::nothrow) T();
  if (!object) return nullptr;
  if (!object->init(std::forward<Args>(args)...)) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace engine
