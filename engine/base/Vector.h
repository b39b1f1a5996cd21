/*
 * Wraps a std::vector of pointers so that each slot owns one reference: an object added twice is
 * retained twice and needs two removals. Adding retains, and removing, replacing or destroying the
 * list releases. Nulls are ignored on the way in, so a null from at, front or back means there is
 * no such element. Returned pointers are borrowed, so retain an object before removing it if it is
 * needed afterwards.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Only the pointer specialisation is defined, so a Vector of a non-pointer type does not compile.
template <typename T>
class Vector;

// An ordered list of Ref objects that holds one reference to each element it contains.
template <typename T>
class Vector<T*> {
 public:
  using iterator = typename std::vector<T*>::iterator;
  using const_iterator = typename std::vector<T*>::const_iterator;

  Vector() = default;
  // Nulls in the list are skipped, so the result can be shorter than the list.
  Vector(std::initializer_list<T*> objects) {
    for (T* object : objects) pushBack(object);
  }
  Vector(const Vector& other) : objects_(other.objects_) { retainAll(); }
  // Ownership moves with the pointers and no count changes; the source is cleared so that it
  // releases nothing later.
  Vector(Vector&& other) noexcept : objects_(std::move(other.objects_)) { other.objects_.clear(); }
  Vector& operator=(const Vector& other) {
    if (this != &other) {
      // The copy retains the new elements first and releases the old ones as it goes out of scope,
      // so an element in both lists never drops to zero between.
      Vector copy(other);
      swap(copy);
    }
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      // Gives up the current elements first, so the swap leaves the source empty.
      clear();
      objects_.swap(other.objects_);
    }
    return *this;
  }
  ~Vector() {
    // Checked here, where T is complete (a node holds a Vector of nodes).
    static_assert(std::is_base_of_v<Ref, T>, "Vector holds Ref objects only");
    clear();
  }

  void pushBack(T* object) {
    if (!object) return;
    object->retain();
    objects_.push_back(object);
  }
  void insert(size_t index, T* object) {
    if (!object) return;
    object->retain();
    // An index past the end is clamped to the size: inserting at 10 into a list of three appends.
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(std::min(index, objects_.size())), object);
  }
  void popBack() {
    if (objects_.empty()) return;
    T* last = objects_.back();
    // The slot is removed before the release, so a destructor run by it no longer finds the object
    // here.
    objects_.pop_back();
    last->release();
  }
  // Removes the first occurrence (or every one) of the object.
  void eraseObject(T* object, bool removeAll = false) {
    for (auto it = objects_.begin(); it != objects_.end();) {
      if (*it == object) {
        // erase returns the position after the removed slot, so the search resumes there without
        // skipping an element. Each removed slot gives up its own reference.
        it = objects_.erase(it);
        object->release();
        if (!removeAll) return;
      } else {
        ++it;
      }
    }
  }
  void erase(size_t index) {
    if (index >= objects_.size()) return;
    // The pointer is saved because erasing its slot loses it, and the release has to come last.
    T* object = objects_[index];
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
    object->release();
  }
  void replace(size_t index, T* object) {
    if (index >= objects_.size() || !object) return;
    // Retaining first keeps the object alive when it replaces itself.
    object->retain();
    // After the swap, object names the old element, so the release below drops that one and not
    // the newcomer.
    std::swap(objects_[index], object);
    object->release();
  }
  void clear() {
    // Releasing can destroy objects whose destructors touch this vector: empty it first.
    std::vector<T*> releasing;
    releasing.swap(objects_);
    for (T* object : releasing) object->release();
  }
  void reserve(size_t n) { objects_.reserve(n); }
  void swap(Vector& other) noexcept { objects_.swap(other.objects_); }

  T* at(size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }
  T* front() const { return objects_.empty() ? nullptr : objects_.front(); }
  T* back() const { return objects_.empty() ? nullptr : objects_.back(); }
  size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  bool contains(const T* object) const { return std::find(objects_.begin(), objects_.end(), object) != objects_.end(); }
  // The index of the object, or -1 when absent.
  std::ptrdiff_t getIndex(const T* object) const {
    const auto it = std::find(objects_.begin(), objects_.end(), object);
    return it == objects_.end() ? -1 : it - objects_.begin();
  }

  // These iterators allow writing to a slot, which bypasses the counting: use them to reorder
  // elements, not to put in different ones.
  iterator begin() { return objects_.begin(); }
  iterator end() { return objects_.end(); }
  const_iterator begin() const { return objects_.begin(); }
  const_iterator end() const { return objects_.end(); }

  // Reorders in place; the references are unchanged.
  template <typename Compare>
  void stableSort(Compare compare) {
    // Elements that compare equal keep their relative order. The comparison receives two pointers
    // and must be a strict ordering, false for equal elements.
    std::stable_sort(objects_.begin(), objects_.end(), compare);
  }
  const std::vector<T*>& data() const { return objects_; }

 private:
  void retainAll() {
    for (T* object : objects_) object->retain();
  }

  std::vector<T*> objects_;
};

}  // namespace engine
