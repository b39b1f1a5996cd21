/*
 * Checks that the pointer containers and the create helper keep reference counts right. Counted
 * and Made tie their lifetime to an int owned by the test, raised when an object is set up and
 * lowered in its destructor, so the int tells how many are alive. The container tests release
 * their own references after handing objects over, so that from then on the container alone keeps
 * them alive. The int is declared before the containers and the pool because destructors still
 * write to it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Create.h"
#include "engine/base/Map.h"
#include "engine/base/Vector.h"

namespace engine {
namespace {

struct Counted : Ref {
  explicit Counted(int* alive) : alive(alive) { ++*alive; }
  ~Counted() override { --*alive; }
  int* alive;
};

TEST(Vector, HoldsOneReferencePerElementAndGivesThemUpOnEraseClearAndDestruction) {
  int alive = 0;
  auto* a = new Counted(&alive);
  auto* b = new Counted(&alive);
  auto* c = new Counted(&alive);
  {
    Vector<Counted*> list{a, b};
    list.pushBack(c);
    list.pushBack(nullptr);  // ignored
    // Gives up the references that came from new. The list's own remain, so each count is 1 and an
    // object dies as soon as the list lets go of it.
    for (Counted* object : {a, b, c}) object->release();
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(alive, 3);

    Vector<Counted*> copy = list;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    copy.clear();
    EXPECT_EQ(a->getReferenceCount(), 1u);

    // Drops the last reference to b and closes the gap, leaving {a, c}.
    list.eraseObject(b);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(list.getIndex(c), 1);
    EXPECT_EQ(list.getIndex(b), -1);
    list.erase(0);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(list.front(), c);
    EXPECT_EQ(list.at(5), nullptr);

    // A move hands the reference over instead of adding one, so the count of c stays 1.
    Vector<Counted*> moved = std::move(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(c->getReferenceCount(), 1u);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Vector, ReplaceAndInsertKeepTheCountsRight) {
  int alive = 0;
  Vector<Counted*> list;
  auto* first = new Counted(&alive);
  auto* second = new Counted(&alive);
  list.pushBack(first);
  // The list is now {second, first}, so replacing index 0 hits second.
  list.insert(0, second);
  first->release();
  second->release();
  EXPECT_EQ(list.front(), second);
  auto* third = new Counted(&alive);
  list.replace(0, third);
  third->release();
  EXPECT_EQ(alive, 2);          // second went
  // The list holds the only reference to third, so releasing the old element before retaining the
  // new one would destroy it.
  list.replace(0, list.at(0));  // replacing an element with itself keeps it
  EXPECT_EQ(alive, 2);
  list.popBack();
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(alive, 1);
}

TEST(Map, HoldsOneReferencePerValueAndReleasesWhatItReplaces) {
  int alive = 0;
  {
    Map<std::string, Counted*> map;
    auto* first = new Counted(&alive);
    auto* second = new Counted(&alive);
    map.insert("card", first);
    // The same key replaces the value: first loses the map's reference and dies at its release
    // below.
    map.insert("card", second);
    first->release();
    second->release();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(map.at("card"), second);
    EXPECT_EQ(map.at("missing"), nullptr);

    Map<std::string, Counted*> copy = map;
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(copy.erase("card"), 1u);
    EXPECT_EQ(copy.erase("card"), 0u);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(map.keys(), std::vector<std::string>{"card"});
  }
  EXPECT_EQ(alive, 0);
}

struct Made : Ref {
  // Counts the object even when it reports failure, so a failed create must destroy it to bring
  // the count back.
  bool init(bool succeed, int* alive) {
    alive_ = alive;
    ++*alive_;
    return succeed;
  }
  ~Made() override {
    // Null until init has run, when there is no counter to lower.
    if (alive_) --*alive_;
  }
  int* alive_ = nullptr;
};

TEST(Create, ReturnsAnAutoreleasedObjectOrNullWithTheFailedObjectGone) {
  int alive = 0;
  AutoreleasePool pool;
  Made* made = engine::create<Made>(true, &alive);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(pool.contains(made));
  // The failed object raises alive to 2 for a moment, and its destruction brings it back to 1.
  EXPECT_EQ(engine::create<Made>(false, &alive), nullptr);
  EXPECT_EQ(alive, 1);
  pool.clear();
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace engine
