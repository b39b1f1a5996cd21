#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {
namespace {

std::vector<AutoreleasePool*>& poolStack() {
  static std::vector<AutoreleasePool*> stack;
  return stack;
}

}  // namespace

AutoreleasePool::AutoreleasePool() {
  poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
  clear();
  auto& stack = poolStack();
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

AutoreleasePool& AutoreleasePool::current() {
  // The main pool lives for the process and is never destroyed, so nothing is released at exit.
  static AutoreleasePool* const mainPool = new AutoreleasePool(MainPoolTag{});
  auto& stack = poolStack();
  return stack.empty() ? *mainPool : *stack.back();
}

void AutoreleasePool::addObject(Ref* object) {
  objects_.push_back(object);
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void AutoreleasePool::clear() {
  // Releasing can autorelease more objects into this pool: those wait for the next clear.
  std::vector<Ref*> releasing;
  releasing.swap(objects_);
  for (Ref* object : releasing) object->release();
}

}  // namespace engine
