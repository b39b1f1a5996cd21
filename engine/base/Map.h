/*
 * Wraps an unordered_map so that each entry owns one reference to its object: an object stored
 * under two keys is retained twice. Storing retains, and removing, replacing or destroying the map
 * releases. Null is not stored, so a null from a lookup means the key is absent. Pointers handed
 * out are borrowed, and a caller that keeps one past the entry's life must retain it.
 */
#pragma once

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Left undefined on purpose of the specialisation below: a Map whose value type is not a pointer
// does not compile.
template <typename K, typename V>
class Map;

// A hash map from keys to Ref objects that holds one reference to each value it contains.
template <typename K, typename T>
class Map<K, T*> {
 public:
  using Storage = std::unordered_map<K, T*>;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  Map() = default;
  Map(const Map& other) : objects_(other.objects_) {
    for (auto& entry : objects_) entry.second->retain();
  }
  // The references travel with the pointers, so no count changes; clearing the source makes sure
  // it does not release them as well.
  Map(Map&& other) noexcept : objects_(std::move(other.objects_)) { other.objects_.clear(); }
  Map& operator=(const Map& other) {
    if (this != &other) {
      // The copy retains the new objects before the old ones are released, when it goes out of
      // scope, so an object in both maps stays alive.
      Map copy(other);
      objects_.swap(copy.objects_);
    }
    return *this;
  }
  Map& operator=(Map&& other) noexcept {
    if (this != &other) {
      clear();
      objects_.swap(other.objects_);
    }
    return *this;
  }
  ~Map() {
    // Checked here, where T is complete (a node holds a Vector of nodes).
    static_assert(std::is_base_of_v<Ref, T>, "Map holds Ref objects only");
    clear();
  }

  // Stores the object under the key, giving up the object it replaces.
  void insert(const K& key, T* object) {
    if (!object) return;
    // Retaining before the old object is released keeps it alive when the same object is stored
    // again under its key: the count goes 1, 2, 1.
    object->retain();
    auto [it, inserted] = objects_.try_emplace(key, object);
    if (!inserted) {
      T* old = it->second;
      it->second = object;
      old->release();
    }
  }
  T* at(const K& key) const {
    const auto it = objects_.find(key);
    return it == objects_.end() ? nullptr : it->second;
  }
  bool contains(const K& key) const { return objects_.count(key) != 0; }
  size_t erase(const K& key) {
    const auto it = objects_.find(key);
    if (it == objects_.end()) return 0;
    T* object = it->second;
    // The entry goes before the release, because the release may run a destructor that looks into
    // this map.
    objects_.erase(it);
    object->release();
    return 1;
  }
  void clear() {
    // Emptying the map first means destructors run by these releases find no half-released
    // entries.
    Storage releasing;
    releasing.swap(objects_);
    for (auto& entry : releasing) entry.second->release();
  }
  // Returns copies in no particular order, so a caller can walk them while erasing from the map.
  std::vector<K> keys() const {
    std::vector<K> result;
    result.reserve(objects_.size());
    for (const auto& entry : objects_) result.push_back(entry.first);
    return result;
  }
  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }

  const_iterator find(const K& key) const { return objects_.find(key); }
  const_iterator begin() const { return objects_.begin(); }
  const_iterator end() const { return objects_.end(); }

 private:
  Storage objects_;
};

}  // namespace engine
