/*
 * Checks how the EventDispatcher delivers custom events by name and routes touches to one-by-one
 * listeners. Callbacks append to a log that is compared as a whole, so order and silence are
 * tested together. Custom events run their listeners inside the dispatch call, which is why
 * several tests change the listener list from within a callback. For touches, the answer to the
 * began phase decides who hears the later phases, so listeners have to be registered before the
 * touch goes down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventCustom.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessDirector.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Base for the custom event tests. The dispatcher comes from the harness's Director, so headless
// has to be declared before it.
class CustomEventTest : public ::testing::Test {
 protected:
  testing::HeadlessDirector headless;
  EventDispatcher* dispatcher = headless.director()->getEventDispatcher();
  Log log;
};

TEST_F(CustomEventTest, ListenersHearTheirEventSynchronouslyInTheOrderAddedWithTheSendersData) {
  long profileId = 185372;
  dispatcher->addCustomEventListener("qv_profile", [&](EventCustom* event) {
    // The payload travels as an untyped pointer, so sender and listener must agree on the type;
    // here both use long.
    log.push_back("first " + std::to_string(*static_cast<long*>(event->getUserData())));
  });
  dispatcher->addCustomEventListener("qv_money_changed", [&](EventCustom*) { log.push_back("other event"); });
  dispatcher->addCustomEventListener("qv_profile",
                                     [&](EventCustom* event) { log.push_back("second " + event->getEventName()); });
  // Passing the address of a local is fine because the listeners finish before this call returns.
  // The "after" line below proves that they do.
  dispatcher->dispatchCustomEvent("qv_profile", &profileId);
  log.push_back("after");
  EXPECT_EQ(log, (Log{"first 185372", "second qv_profile", "after"}));
}

TEST_F(CustomEventTest, TheReturnedHandleRemovesTheListenerAndStopPropagationEndsTheDispatch) {
  EventListenerCustom* handle =
      dispatcher->addCustomEventListener("qv_bonus", [&](EventCustom*) { log.push_back("a"); });
  dispatcher->addCustomEventListener("qv_bonus", [&](EventCustom* event) {
    log.push_back("b");
    // Ends this dispatch for the listeners behind it, so "c" is never logged. "a" is missing for
    // another reason: its listener was removed before the event was sent.
    event->stopPropagation();
  });
  dispatcher->addCustomEventListener("qv_bonus", [&](EventCustom*) { log.push_back("c"); });
  dispatcher->removeEventListener(handle);
  dispatcher->dispatchCustomEvent("qv_bonus");
  EXPECT_EQ(log, (Log{"b"}));
}

TEST_F(CustomEventTest, ListenersAddedOrRemovedDuringADispatchTakeEffectSafely) {
  // Both pointers are declared ahead of the callback and captured by reference, because they
  // receive their values only after the lambda has been created.
  EventListenerCustom* later = nullptr;
  EventListenerCustom* self = nullptr;
  self = dispatcher->addCustomEventListener("qv_logged_in", [&](EventCustom*) {
    log.push_back("self");
    dispatcher->removeEventListener(self);  // its own closure stays alive to the end of the call
    // This listener is still waiting its turn in the running dispatch, and the removal has to take
    // effect at once, so "removed" never appears.
    dispatcher->removeEventListener(later);
    // A listener added during a dispatch is first heard in the next one. If it joined the running
    // dispatch, "added" would already show up in the first comparison.
    dispatcher->addCustomEventListener("qv_logged_in", [&](EventCustom*) { log.push_back("added"); });
    log.push_back("self still running");
  });
  later = dispatcher->addCustomEventListener("qv_logged_in", [&](EventCustom*) { log.push_back("removed"); });

  dispatcher->dispatchCustomEvent("qv_logged_in");
  EXPECT_EQ(log, (Log{"self", "self still running"}));
  dispatcher->dispatchCustomEvent("qv_logged_in");
  // The second dispatch adds only one line: the first callback removed itself, so it neither logs
  // nor registers another listener.
  EXPECT_EQ(log, (Log{"self", "self still running", "added"}));
}

TEST_F(CustomEventTest, NodeListenersHearOnlyWhileTheNodeRunsAndIsNotPaused) {
  Scene* scene = headless.runEmptyScene();
  Node* node = Node::create();
  scene->addChild(node);
  // This listener is bound to the node, so the dispatcher reports the node as the event's current
  // target and the listener follows the node's running and paused state.
  dispatcher->addEventListenerWithSceneGraphPriority(
      EventListenerCustom::create(
          "qv_xp_changed",
          [&](EventCustom* event) { log.push_back(event->getCurrentTarget() == node ? "node" : "wrong target"); }),
      node);
  // Added second but heard first, because a negative fixed priority comes before listeners bound
  // to nodes.
  dispatcher->addEventListenerWithFixedPriority(
      EventListenerCustom::create("qv_xp_changed", [&](EventCustom*) { log.push_back("first"); }), -5);
  dispatcher->dispatchCustomEvent("qv_xp_changed");
  // The true makes the pause cover the scene's descendants, and so the node. The fixed-priority
  // listener belongs to no node and goes on hearing the event.
  dispatcher->pauseEventListenersForTarget(scene, true);
  dispatcher->dispatchCustomEvent("qv_xp_changed");
  dispatcher->resumeEventListenersForTarget(scene, true);
  // Keeps the node alive after it leaves the scene, so that its silence comes from no longer
  // running and not from being destroyed.
  node->retain();
  node->removeFromParent();
  dispatcher->dispatchCustomEvent("qv_xp_changed");
  dispatcher->setEnabled(false);
  dispatcher->dispatchCustomEvent("qv_xp_changed");
  // The four dispatches give "first" and "node", then "first" during the pause, then "first" with
  // the node off stage, then nothing with the dispatcher disabled.
  EXPECT_EQ(log, (Log{"first", "node", "first", "first"}));
  node->release();
}

// Tells when it is destroyed.
class OwnerProbe : public Node {
 public:
  ~OwnerProbe() override {
    if (destroyed) *destroyed = true;
  }
  bool* destroyed = nullptr;
};

TEST_F(CustomEventTest, AnOwnerRemovedByItsOwnCallbackLivesUntilTheCallReturns) {
  // A screen that closes itself on the event it listens for, held only by its parent.
  Scene* scene = headless.runEmptyScene();
  bool destroyed = false;
  // Starts as true so that the test also fails if the callback is never called.
  bool destroyedInCall = true;
  auto* screen = engine::create<OwnerProbe>();
  screen->destroyed = &destroyed;
  scene->addChild(screen);
  headless.step();  // the pool lets go of its creation reference
  EventListenerCustom* listener = nullptr;
  listener = dispatcher->addCustomEventListener(
      "qv_inapp_success",
      [&, screen](EventCustom*) {
        dispatcher->removeEventListener(listener);
        // Drops the last reference held outside the dispatcher. The screen survives the rest of
        // this callback only if the dispatch holds it until the call returns.
        screen->removeFromParent();
        destroyedInCall = destroyed;
        screen->setTag(7);  // still a live object
      },
      screen);
  dispatcher->dispatchCustomEvent("qv_inapp_success");
  EXPECT_FALSE(destroyedInCall);
  EXPECT_TRUE(destroyed) << "released once the call is over";
}

TEST_F(CustomEventTest, AListenerMayRaiseAnotherEventFromInsideItsCallback) {
  dispatcher->addCustomEventListener("qv_logged_in", [&](EventCustom*) {
    log.push_back("logged in");
    // The inner dispatch runs to its end before this line returns, so "money" falls between the
    // two lines of this callback. The outer dispatch then carries on with its second listener.
    dispatcher->dispatchCustomEvent("qv_money_changed");
    log.push_back("logged in done");
  });
  dispatcher->addCustomEventListener("qv_money_changed", [&](EventCustom*) { log.push_back("money"); });
  dispatcher->addCustomEventListener("qv_logged_in", [&](EventCustom*) { log.push_back("second"); });
  dispatcher->dispatchCustomEvent("qv_logged_in");
  EXPECT_EQ(log, (Log{"logged in", "money", "logged in done", "second"}));
}

// Touch routing. Every listener logs "<name> <phase>"; what onTouchBegan does is set per listener.
struct Behaviour {
  // The value onTouchBegan returns. A claimer hears the moves and the end of that touch; the
  // others hear nothing after the began phase.
  bool claim = false;
  // Set on the listener itself, and takes effect only together with a claim: a swallowing listener
  // that declines still lets the touch pass to the nodes behind it.
  bool swallow = false;
  // Stops the event during the began phase, so listeners behind are not asked, even when this one
  // does not claim.
  bool stop = false;
};

// Holds the scene and two helpers that build nodes and logging listeners for the touch tests.
class TouchRoutingTest : public ::testing::Test {
 protected:
  // With a null node the listener is returned unregistered, so that the caller can add it with a
  // fixed priority. The callbacks copy name and behaviour because they run long after this call
  // has returned.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, Behaviour behaviour = {}) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(behaviour.swallow);
    listener->onTouchBegan = [this, name, behaviour](Touch*, Event* event) {
      log.push_back(name + " began");
      if (behaviour.stop) event->stopPropagation();
      return behaviour.claim;
    };
    listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
    listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
    listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
    if (node) {
      dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
    return listener;
  }
  Node* add(Node* parent, int z = 0) {
    Node* node = Node::create();
    // The size does not limit which touches arrive. Listeners here are also asked about points
    // outside these 100 units, so a callback that cares about position must test it itself.
    node->setContentSize(Size(100, 100));
    parent->addChild(node, z);
    return node;
  }

  // Declared before headless and therefore destroyed after it, so a callback that fires while the
  // harness is torn down still finds a live log.
  Log log;
  testing::HeadlessDirector headless;
  EventDispatcher* dispatcher = headless.director()->getEventDispatcher();
  Scene* scene = headless.runEmptyScene();
};

// Nobody claims here, so each listener is asked once and the log shows the full order. Children
// with a z of zero or more are in front of their parent, a child with negative z is behind it, and
// two listeners on one node keep the order they were added in.
TEST_F(TouchRoutingTest, FixedNegativeThenFrontMostNodesThenFixedPositive) {
  Node* parent = add(scene);
  Node* sibling = add(scene);  // same z, added later: in front of parent's whole subtree
  Node* behind = add(scene, -1);
  Node* child = add(parent);
  Node* underParent = add(parent, -5);
  listen(behind, "behind");
  listen(parent, "parent");
  listen(underParent, "underParent");
  listen(child, "child");
  listen(child, "child2");
  listen(sibling, "sibling");
  // Added as 1, -1, -2 to show that the fixed priorities are sorted by value and not by the time
  // of registration.
  dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "fixed+1"), 1);
  dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "fixed-1"), -1);
  dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "fixed-2"), -2);

  headless.touchDown(Vec2(10, 10));
  EXPECT_EQ(log, (Log{"fixed-2 began", "fixed-1 began", "sibling began", "child began", "child2 began", "parent began",
                      "underParent began", "behind began", "fixed+1 began"}));

  // A new z-order re-sorts: the parent's subtree now comes first.
  log.clear();
  headless.touchUp(Vec2(10, 10));
  parent->setLocalZOrder(5);
  headless.touchDown(Vec2(10, 10), 1);
  ASSERT_GE(log.size(), 3u);
  // Indices 0 and 1 belong to the two negative fixed priorities, so index 2 is the front-most
  // node. That was "sibling" before the new z-order.
  EXPECT_EQ(log[2], "child began");
}

struct RoutingCase {
  // Becomes part of the test's name, so it must be unique among the cases and contain only letters
  // and digits.
  const char* name;
  Behaviour front;
  Behaviour back;
  Log expected;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class TouchClaimTest : public TouchRoutingTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(TouchClaimTest, BeganIsOfferedFrontToBackAndTheRestGoesOnlyToClaimers) {
  const RoutingCase& c = GetParam();
  Node* back = add(scene);
  Node* front = add(scene);
  listen(back, "back", c.back);
  // In front of back only because it is added later with the same z.
  listen(front, "front", c.front);
  // One intermediate step means one began, one move and one end for a claimer.
  headless.drag(Vec2(10, 10), Vec2(20, 20), 1);
  EXPECT_EQ(log, c.expected);
}

// Swallowing hides the touch from the nodes behind only when combined with a claim, while stopping
// hides it either way. A claim returned in the same call as a stop still counts, so that listener
// goes on to hear the move and the end.
INSTANTIATE_TEST_SUITE_P(
    Touches, TouchClaimTest,
    ::testing::Values(
        RoutingCase{"SwallowingClaimHidesTheTouchFromTheBack",
                    {.claim = true, .swallow = true},
                    {.claim = true},
                    {"front began", "front moved", "front ended"}},
        RoutingCase{"ClaimWithoutSwallowSharesIt",
                    {.claim = true},
                    {.claim = true},
                    {"front began", "back began", "front moved", "back moved", "front ended", "back ended"}},
        RoutingCase{"NoClaimPassesItOn",
                    {},
                    {.claim = true, .swallow = true},
                    {"front began", "back began", "back moved", "back ended"}},
        RoutingCase{"StopPropagationWithoutClaimEndsItForEveryone", {.stop = true}, {.claim = true}, {"front began"}},
        RoutingCase{"StopPropagationWithClaimKeepsTheClaimersMoves",
                    {.claim = true, .stop = true},
                    {.claim = true},
                    {"front began", "front moved", "front ended"}},
        RoutingCase{"NobodyClaims", {}, {}, {"front began", "back began"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchRoutingTest, TouchesCarryTheirIdAndStartPreviousAndCurrentLocations) {
  Node* node = add(scene);
  auto* listener = EventListenerTouchOneByOne::create();
  std::vector<std::string> seen;
  const auto record = [&](const char* phase, Touch* touch) {
    char line[160];
    // snprintf never writes past the buffer and always terminates it, so an overlong line would be
    // cut short and show up as a mismatch.
    std::snprintf(line, sizeof line, "%s id %d at %g,%g from %g,%g start %g,%g", phase, touch->getId(),
                  touch->getLocation().x, touch->getLocation().y, touch->getPreviousLocation().x,
                  touch->getPreviousLocation().y, touch->getStartLocation().x, touch->getStartLocation().y);
    seen.push_back(line);
  };
  listener->onTouchBegan = [&](Touch* touch, Event*) {
    record("began", touch);
    // Without this claim the moved and ended callbacks would never be called, and only the first
    // line would be recorded.
    return true;
  };
  listener->onTouchMoved = [&](Touch* touch, Event*) { record("moved", touch); };
  listener->onTouchEnded = [&](Touch* touch, Event*) { record("ended", touch); };
  dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

  headless.touchDown(Vec2(100, 200), 7);
  headless.touchMove(Vec2(110, 190), 7);
  headless.touchUp(Vec2(130, 170), 7);
  // The previous location is that of the preceding call for the same touch: the end at 130,170
  // reports 110,190 from the move. The start location stays at 100,200 throughout.
  EXPECT_EQ(seen, (std::vector<std::string>{"began id 7 at 100,200 from 100,200 start 100,200",
                                            "moved id 7 at 110,190 from 100,200 start 100,200",
                                            "ended id 7 at 130,170 from 110,190 start 100,200"}));
}

TEST_F(TouchRoutingTest, EachTouchIdGoesToItsOwnClaimer) {
  Node* left = add(scene);
  Node* right = add(scene);
  auto* leftListener = listen(left, "left", {.claim = true, .swallow = true});
  auto* rightListener = listen(right, "right", {.claim = true, .swallow = true});
  // The right one takes only touches on its side.
  rightListener->onTouchBegan = [this](Touch* touch, Event*) {
    log.push_back("right began");
    // Touch 1 at x = 100 is declined here and goes on to the left listener. Touch 2 at x = 900 is
    // claimed and swallowed, so the left listener is never asked about it.
    return touch->getLocation().x > 500;
  };
  headless.touchDown(Vec2(100, 100), 1);
  headless.touchDown(Vec2(900, 100), 2);
  headless.touchMove(Vec2(120, 100), 1);
  headless.touchMove(Vec2(880, 100), 2);
  headless.touchCancel(Vec2(880, 100), 2);
  headless.touchUp(Vec2(120, 100), 1);
  EXPECT_EQ(log, (Log{"right began", "left began", "right began", "left moved", "right moved", "right cancelled",
                      "left ended"}));
  // The claim on an id is given up when its touch ends, which leaves the id free to be claimed
  // again.
  EXPECT_FALSE(leftListener->hasClaimed(1));
}

TEST_F(TouchRoutingTest, TouchesStillDownAreCancelledWhenTheViewLetsGoOrTheirIdBeginsAgain) {
  listen(add(scene), "seat", {.claim = true});
  headless.touchDown(Vec2(1, 1), 3);
  headless.touchDown(Vec2(2, 2), 3);  // a lost end: the first touch is cancelled, the new one begins
  headless.touchDown(Vec2(5, 5), 4);
  // Id 3 counts once although it began twice, so ids 3 and 4 make two.
  EXPECT_EQ(headless.view()->activeTouchCount(), 2u);
  headless.view()->cancelAllTouches();
  EXPECT_EQ(headless.view()->activeTouchCount(), 0u);
  // The first "cancelled" comes from the restarted id 3. The last two come from cancelAllTouches,
  // one for each touch still down.
  EXPECT_EQ(log, (Log{"seat began", "seat cancelled", "seat began", "seat began", "seat cancelled", "seat cancelled"}));
}

TEST_F(TouchRoutingTest, HiddenNodesOffStageNodesAndDisabledListenersTakeNoTouch) {
  Node* hidden = add(scene);
  hidden->setVisible(false);
  Node* hiddenParent = add(scene);
  hiddenParent->setVisible(false);
  Node* offStage = Node::create();
  listen(hidden, "hidden");
  // This node is visible itself, but a hidden ancestor is enough to keep touches from it.
  listen(add(hiddenParent), "child of hidden");
  listen(offStage, "offStage");
  listen(add(scene), "disabled")->setEnabled(false);
  listen(add(scene, -1), "shown");
  headless.tap(Vec2(1, 1));
  // The single line also shows that a tap sends nothing more to a listener that did not claim.
  EXPECT_EQ(log, (Log{"shown began"}));
}

TEST_F(TouchRoutingTest, AClaimerHiddenMidTouchStillHearsItsEnd) {
  Node* panel = add(scene);
  listen(panel, "panel", {.claim = true});
  headless.touchDown(Vec2(1, 1));
  // Visibility decides only who is offered a new touch. A listener that has claimed one still
  // hears its end, so it can undo whatever it did at the began phase.
  panel->setVisible(false);
  headless.touchUp(Vec2(1, 1));
  EXPECT_EQ(log, (Log{"panel began", "panel ended"}));
}

TEST_F(TouchRoutingTest, RemovingListenersPerListenerAndPerTarget) {
  Node* a = add(scene);
  Node* b = add(scene);
  auto* aListener = listen(a, "a");
  listen(b, "b");
  listen(b, "b2");
  dispatcher->removeEventListener(aListener);
  // Takes away both listeners of b in one call, without a handle to either.
  dispatcher->removeEventListenersForTarget(b);
  headless.tap(Vec2(1, 1));
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(aListener->isRegistered());
}

TEST_F(TouchRoutingTest, AClaimerMayRemoveItsOwnNodeMidTouchAndHearsNothingMore) {
  Node* popup = add(scene);
  popup->retain();  // to check the node's state after it left
  auto* listener = listen(popup, "popup", {.claim = true, .swallow = true});
  // Replaces the move callback set by listen, while the began, ended and cancelled ones stay in
  // place.
  listener->onTouchMoved = [&](Touch*, Event*) {
    log.push_back("popup moved");
    popup->removeFromParent();
  };
  // Two moves are sent. The first removes the node, so the second move and the end must find no
  // listener; otherwise the log would go on past "popup moved".
  headless.drag(Vec2(1, 1), Vec2(5, 5), 2);
  EXPECT_EQ(log, (Log{"popup began", "popup moved"}));
  EXPECT_FALSE(popup->isRunning());
  popup->release();
}

TEST_F(TouchRoutingTest, ADestroyedNodeTakesItsListenersWithIt) {
  Node* node = add(scene);
  auto* listener = listen(node, "gone");
  // The listener would otherwise be free to go away with its node, and isRegistered below needs it
  // alive.
  listener->retain();
  node->removeFromParent();
  headless.step();  // the pool lets the node go
  EXPECT_FALSE(listener->isRegistered());
  headless.tap(Vec2(1, 1));
  EXPECT_TRUE(log.empty());
  listener->release();
}

}  // namespace
}  // namespace engine
