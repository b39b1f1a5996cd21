/*
 * Checks who owns a reference as objects pass through autorelease pools and RefPtr. Tracked adds
 * to the test's counter when destroyed, so each test can tell the moment an object dies, and the
 * reference counts show who still holds it before that.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace {

struct Tracked : engine::Ref {
  explicit Tracked(int* destroyed) : destroyed(destroyed) {}
  ~Tracked() override { ++*destroyed; }
  int* destroyed;
};

TEST(Ref, AutoreleasedObjectsLiveUntilThePoolClearsUnlessRetained) {
  int destroyed = 0;
  engine::AutoreleasePool pool;
  auto* dropped = new Tracked(&destroyed);
  dropped->autorelease();
  auto* kept = new Tracked(&destroyed);
  kept->autorelease();
  // Raises the count to 2, of which the pool owns one. Clearing takes that one and leaves 1, while
  // dropped goes from 1 to 0.
  kept->retain();
  EXPECT_EQ(&engine::AutoreleasePool::current(), &pool);
  EXPECT_TRUE(pool.contains(kept));

  pool.clear();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  kept->release();
  EXPECT_EQ(destroyed, 2);
}

TEST(Ref, RefPtrHoldsOneReferenceWhileItPoints) {
  int destroyed = 0;
  auto* object = new Tracked(&destroyed);
  {
    engine::RefPtr<Tracked> first(object);
    engine::RefPtr<engine::Ref> second = first;
    // One from new, one from first and one from second.
    EXPECT_EQ(object->getReferenceCount(), 3u);
    engine::RefPtr<Tracked> moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(object->getReferenceCount(), 3u);
    second = nullptr;
    EXPECT_EQ(object->getReferenceCount(), 2u);
  }
  EXPECT_EQ(object->getReferenceCount(), 1u);
  object->release();
  EXPECT_EQ(destroyed, 1);
}

TEST(Ref, NestedPoolsTakeObjectsInnermostFirst) {
  int destroyed = 0;
  engine::AutoreleasePool outer;
  {
    engine::AutoreleasePool inner;
    (new Tracked(&destroyed))->autorelease();
    // The newest pool is the current one, so the object went to inner and dies when inner's scope
    // ends.
    EXPECT_EQ(outer.size(), 0u);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(&engine::AutoreleasePool::current(), &outer);
}

}  // namespace
