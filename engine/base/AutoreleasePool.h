#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Holds one reference to each object autoreleased into it and gives them all up in clear().
// Pools nest: the innermost live pool is the current one; under them all is the main pool, which
// the Director drains at the end of every frame. Pools belong to the main thread.
class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

  static AutoreleasePool& current();

  void addObject(Ref* object);
  bool contains(const Ref* object) const;
  void clear();
  size_t size() const { return objects_.size(); }

 private:
  struct MainPoolTag {};
  explicit AutoreleasePool(MainPoolTag) {}

  std::vector<Ref*> objects_;
};

}  // namespace engine
