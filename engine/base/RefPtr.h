#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// Owning pointer to a Ref: holds one reference for as long as it points at the object, so that
// members and locals never count by hand.
template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* object) : object_(object) { retainObject(); }
  RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  RefPtr(const RefPtr<U>& other) : object_(other.get()) {
    retainObject();
  }
  ~RefPtr() { releaseObject(); }

  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  operator T*() const { return object_; }
  void reset() { RefPtr().swap(*this); }
  void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

 private:
  void retainObject() {
    if (object_) object_->retain();
  }
  void releaseObject() {
    if (object_) object_->release();
  }

  T* object_ = nullptr;
};

}  // namespace engine
