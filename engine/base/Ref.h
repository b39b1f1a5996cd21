#pragma once

namespace engine {

// Intrusive reference count shared by every engine object the game keeps. An object starts with
// one reference owned by its creator; autorelease() hands that reference to the current pool,
// which gives it up at the end of the frame.
class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain();
  void release();  // deletes the object when the last reference goes
  Ref* autorelease();
  unsigned getReferenceCount() const { return referenceCount_; }

 protected:
  Ref() = default;
  virtual ~Ref() = default;

 private:
  unsigned referenceCount_ = 1;
};

}  // namespace engine
