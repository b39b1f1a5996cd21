/*
 * Implements the count as a plain integer without locking, so an object's references must not be
 * changed from two threads at once. Creation counts as one, and release deletes at zero.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

void Ref::retain() {
  ++referenceCount_;
}

void Ref::release() {
  // The count is zero while the destructor runs, so a release made from there is logged and does
  // not delete a second time.
  if (referenceCount_ == 0) {
    log(LogLevel::Error, "Ref::release on an object that has no reference left");
    return;
  }
  if (--referenceCount_ == 0) delete this;
}

// Leaves the count unchanged, so the caller must not also release the reference it gives up here.
Ref* Ref::autorelease() {
  AutoreleasePool::current().addObject(this);
  return this;
}

}  // namespace engine
