/*
 * Keeps listeners in groups by listener id and calls them from a snapshot taken for each event.
 * Adding a listener only marks orders as stale; the sorting and the walk of the scene tree wait
 * until an event needs them. The snapshot lets callbacks add and remove listeners freely:
 * isCallable() is asked again just before each call, and the release of a removed listener is put
 * off until the outermost dispatch ends. Touch listeners also claim touch ids on Began, and only a
 * claim brings them the later phases.
 */
#include "engine/runtime/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/EventCustom.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Made once: the id is longer than a short string, and a touch must not allocate to find it.
const std::string& touchListenerId() {
  static const std::string id(EventListenerTouchOneByOne::kListenerId);
  return id;
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node) return;
  // A listener has room for one node and one priority, so it can be registered once at a time;
  // remove it before adding it elsewhere.
  if (listener->registered_) {
    log(LogLevel::Error, "EventDispatcher: the listener is already added");
    return;
  }
  listener->node_ = node;
  listener->fixedPriority_ = 0;
  addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
  if (!listener) return;
  if (fixedPriority == 0) {
    log(LogLevel::Error, "EventDispatcher: fixed priority 0 is the scene graph's; listener not added");
    return;
  }
  if (listener->registered_) {
    log(LogLevel::Error, "EventDispatcher: the listener is already added");
    return;
  }
  listener->node_ = nullptr;
  listener->fixedPriority_ = fixedPriority;
  addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback, Ref* owner) {
  EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
  listener->owner_ = owner;
  addEventListenerWithFixedPriority(listener, 1);
  return listener;
}

void EventDispatcher::addListener(EventListener* listener) {
  // This reference is given back by unregister(), or by collectGarbage() when the removal happens
  // during a dispatch.
  listener->retain();
  listener->registered_ = true;
  listener->paused_ = false;
  Group& group = groups_[listener->listenerId_];
  if (listener->node_) {
    group.sceneGraph.push_back(listener);
    // Generations start at 1 and only grow, so 0 never matches and the next dispatch to this group
    // sorts it.
    group.sceneGraphOrder = 0;
    auto& onNode = nodeListeners_[listener->node_];
    // A node with its first listener has no place in the node order yet. Further listeners on the
    // same node share its number, so no new walk is needed for them.
    if (onNode.empty()) nodeOrderDirty_ = true;
    onNode.push_back(listener);
  } else {
    group.fixed.push_back(listener);
    group.fixedSorted = false;
  }
}

void EventDispatcher::unregister(EventListener* listener) {
  if (!listener || !listener->registered_) return;
  // Cleared first: a second removal becomes a no-op, and a snapshot that still holds the listener
  // skips it through isCallable().
  listener->registered_ = false;
  const auto groupIt = groups_.find(listener->listenerId_);
  if (groupIt != groups_.end()) {
    std::erase(groupIt->second.fixed, listener);
    std::erase(groupIt->second.sceneGraph, listener);
    // Empty groups are dropped because hasEventListener() answers by the mere presence of the id.
    if (groupIt->second.fixed.empty() && groupIt->second.sceneGraph.empty()) groups_.erase(groupIt);
  }
  if (listener->node_) {
    const auto nodeIt = nodeListeners_.find(listener->node_);
    if (nodeIt != nodeListeners_.end()) {
      std::erase(nodeIt->second, listener);
      if (nodeIt->second.empty()) nodeListeners_.erase(nodeIt);
    }
    listener->node_ = nullptr;
  }
  // Snapshots of a running dispatch still point at it: release once the dispatch is over.
  if (depth_ > 0) {
    pendingRelease_.push_back(listener);
  } else {
    listener->release();
  }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  const auto it = nodeListeners_.find(node);
  if (it != nodeListeners_.end()) {
    // A copy, because unregister() erases from the stored vector and, with the last listener, the
    // map entry itself.
    const std::vector<EventListener*> listeners = it->second;
    for (EventListener* listener : listeners) unregister(listener);
  }
  if (!recursive) return;
  for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
  const auto it = groups_.find(eventName);
  if (it == groups_.end()) return;
  std::vector<EventListener*> listeners = it->second.fixed;
  listeners.insert(listeners.end(), it->second.sceneGraph.begin(), it->second.sceneGraph.end());
  for (EventListener* listener : listeners) {
    // Groups are keyed by listener id alone, so a name equal to the touch listeners' id would find
    // their group too; those stay.
    if (listener->getType() == EventListener::Type::Custom) unregister(listener);
  }
}

void EventDispatcher::removeAllEventListeners() {
  // Gathered before removing, since unregister() can erase groups and would break a walk over the
  // map.
  std::vector<EventListener*> listeners;
  for (auto& [id, group] : groups_) {
    listeners.insert(listeners.end(), group.fixed.begin(), group.fixed.end());
    listeners.insert(listeners.end(), group.sceneGraph.begin(), group.sceneGraph.end());
  }
  for (EventListener* listener : listeners) unregister(listener);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  const auto it = nodeListeners_.find(node);
  if (it != nodeListeners_.end()) {
    // Touches only the listeners registered now; one added to the node later starts unpaused.
    for (EventListener* listener : it->second) listener->paused_ = true;
  }
  if (!recursive) return;
  for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  const auto it = nodeListeners_.find(node);
  if (it != nodeListeners_.end()) {
    for (EventListener* listener : it->second) listener->paused_ = false;
  }
  if (!recursive) return;
  for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

bool EventDispatcher::hasEventListener(const std::string& listenerId) const {
  return groups_.count(listenerId) != 0;
}

void EventDispatcher::setSceneRoot(Scene* scene) {
  // The pointer is not retained: another root, or null, has to be set before the scene is
  // destroyed, as the next refresh walks it.
  sceneRoot_ = scene;
}

void EventDispatcher::refreshNodeOrder() {
  // The walk covers the whole tree, so it is repeated only when a node gained its first listener,
  // the root changed or the scene graph's revision moved.
  if (!nodeOrderDirty_ && orderedRoot_ == sceneRoot_ && orderedRevision_ == Node::sceneGraphRevision()) return;
  nodeOrder_.clear();
  nextNodeOrder_ = 0;
  if (sceneRoot_ && !nodeListeners_.empty()) visitForOrder(sceneRoot_);
  orderedRoot_ = sceneRoot_;
  orderedRevision_ = Node::sceneGraphRevision();
  nodeOrderDirty_ = false;
  // Makes the scene-graph order of every group stale at once; each is sorted again when an event
  // next reaches it.
  ++orderGeneration_;
}

void EventDispatcher::visitForOrder(Node* node) {
  // Draw order, back to front: children behind (z < 0), the node, children in front.
  node->sortAllChildren();
  const auto& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) visitForOrder(children.at(i));
  // If a node and its children at z -1, 0 and 2 all have listeners, the child at -1 gets 0, the
  // node 1, the child at 0 gets 2 and the child at 2 gets 3. Events take the highest number first,
  // so the node comes after its front children and before the one behind it.
  if (nodeListeners_.count(node)) nodeOrder_[node] = nextNodeOrder_++;
  for (; i < children.size(); ++i) visitForOrder(children.at(i));
}

void EventDispatcher::sortGroup(Group& group) {
  if (!group.fixedSorted) {
    std::stable_sort(group.fixed.begin(), group.fixed.end(), [](const EventListener* a, const EventListener* b) {
      return a->fixedPriority_ < b->fixedPriority_;
    });
    group.fixedSorted = true;
  }
  if (!group.sceneGraph.empty() && group.sceneGraphOrder != orderGeneration_) {
    const auto orderOf = [this](const EventListener* listener) {
      const auto it = nodeOrder_.find(listener->node_);
      // A node outside the root's tree has no number and sorts behind those that have one.
      return it == nodeOrder_.end() ? -1 : it->second;
    };
    // Listeners on one node compare equal, and the stable sort keeps them in the order they were
    // added.
    std::stable_sort(group.sceneGraph.begin(), group.sceneGraph.end(),
                     [&](const EventListener* a, const EventListener* b) { return orderOf(a) > orderOf(b); });
    group.sceneGraphOrder = orderGeneration_;
  }
}

void EventDispatcher::snapshotListeners(const std::string& listenerId, std::vector<EventListener*>& snapshot) {
  snapshot.clear();
  const auto it = groups_.find(listenerId);
  if (it == groups_.end()) return;
  Group& group = it->second;
  // Has to precede sortGroup(), which reads the node numbers and the generation set here.
  if (!group.sceneGraph.empty()) refreshNodeOrder();
  sortGroup(group);
  // Fixed priorities -5, 1 and 3 are split before the 1, so the snapshot holds -5, then the
  // scene-graph listeners, then 1 and 3.
  const auto firstPositive = std::find_if(group.fixed.begin(), group.fixed.end(),
                                          [](const EventListener* listener) { return listener->fixedPriority_ > 0; });
  snapshot.insert(snapshot.end(), group.fixed.begin(), firstPositive);
  snapshot.insert(snapshot.end(), group.sceneGraph.begin(), group.sceneGraph.end());
  snapshot.insert(snapshot.end(), firstPositive, group.fixed.end());
}

bool EventDispatcher::isCallable(const EventListener* listener) const {
  // Registration is tested first: unregister() nulls the node, and a removed scene-graph listener
  // would otherwise pass for a fixed one.
  return listener->registered_ && listener->enabled_ && !listener->paused_ &&
         (!listener->node_ || listener->node_->isRunning());
}

void EventDispatcher::dispatchEvent(Event* event) {
  if (!enabled_ || !event) return;
  // A callback may dispatch another event, so each depth has its own snapshot. Growing a deque at
  // its end leaves references to its elements valid, which the outer dispatch relies on while it
  // walks its own.
  if (snapshots_.size() <= depth_) snapshots_.emplace_back();
  std::vector<EventListener*>& snapshot = snapshots_[depth_];
  if (event->getType() == Event::Type::Touch) {
    snapshotListeners(touchListenerId(), snapshot);
  } else {
    snapshotListeners(static_cast<EventCustom*>(event)->getEventName(), snapshot);
  }
  if (snapshot.empty()) return;
  // From here until the count is back at 0, unregister() queues releases, so the pointers in the
  // snapshots stay valid.
  ++depth_;
  if (event->getType() == Event::Type::Touch) {
    dispatchTouch(*static_cast<EventTouch*>(event), snapshot);
  } else {
    dispatchCustom(*static_cast<EventCustom*>(event), snapshot);
  }
  event->currentTarget_ = nullptr;
  snapshot.clear();
  // A nested dispatch ends at 1 or more and frees nothing, because the outer snapshot may still
  // hold the removed listeners.
  if (--depth_ == 0) collectGarbage();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* data) {
  EventCustom event(eventName, data);
  dispatchEvent(&event);
}

void EventDispatcher::dispatchCustom(EventCustom& event, const std::vector<EventListener*>& listeners) {
  for (EventListener* base : listeners) {
    // The group may hold listeners of another type whose id equals the event name; the cast below
    // would be wrong for them.
    if (!isCallable(base) || base->getType() != EventListener::Type::Custom) continue;
    // The node or owner outlives the call even if the callback removes it (a screen closing
    // itself on the event it listens for).
    RefPtr<Node> keepAlive(base->node_);
    RefPtr<Ref> keepOwner(base->owner_);
    event.currentTarget_ = base->node_;
    static_cast<EventListenerCustom*>(base)->invoke(&event);
    if (event.isStopped()) return;
  }
}

void EventDispatcher::dispatchTouch(EventTouch& event, const std::vector<EventListener*>& listeners) {
  Touch* touch = event.getTouch();
  if (!touch) return;
  const int id = touch->getId();
  const EventTouch::EventCode code = event.getEventCode();
  if (code == EventTouch::EventCode::Began) {
    // A new touch with a reused id: forget claims that a missed end left behind.
    for (EventListener* base : listeners) static_cast<EventListenerTouchOneByOne*>(base)->unclaim(id);
  }
  for (EventListener* base : listeners) {
    if (!isCallable(base)) continue;
    auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
    RefPtr<Node> keepAlive(listener->node_);
    event.currentTarget_ = listener->node_;
    bool swallowed = false;
    if (code == EventTouch::EventCode::Began) {
      // A node that is not shown takes no new touch; one it claimed still gets its end.
      if (!listener->onTouchBegan || (listener->node_ && !listener->node_->isVisibleInHierarchy())) continue;
      // Returning true claims the touch, and only then can the listener swallow it.
      const bool claimed = listener->onTouchBegan(touch, &event);
      // A listener that removed itself in the callback will not be called for the end, so a claim
      // would never be cleared by it.
      if (claimed && listener->registered_) listener->claim(id);
      swallowed = claimed && listener->swallowTouches_;
    } else {
      // Later phases go by the claim made on Began, not by where the touch is now or whether the
      // node is still visible.
      if (!listener->hasClaimed(id)) continue;
      if (code == EventTouch::EventCode::Moved) {
        if (listener->onTouchMoved) listener->onTouchMoved(touch, &event);
      } else {
        // The claim ends before the callback, so it is gone even if the callback removes the
        // listener or dispatches another event.
        listener->unclaim(id);
        const auto& callback =
            code == EventTouch::EventCode::Ended ? listener->onTouchEnded : listener->onTouchCancelled;
        if (callback) callback(touch, &event);
      }
      swallowed = listener->swallowTouches_;
    }
    // A swallowed Began never reaches the listeners behind, so they hold no claim and the touch's
    // later phases pass them by as well.
    if (event.isStopped() || swallowed) return;
  }
}

void EventDispatcher::collectGarbage() {
  while (!pendingRelease_.empty()) {
    std::vector<EventListener*> releasing;
    // The list is swapped out before the walk, because a release can run destructors that dispatch
    // events, and the collectGarbage() at the end of such a dispatch must not change the vector
    // being walked. The outer loop picks up what was added meanwhile.
    releasing.swap(pendingRelease_);
    for (EventListener* listener : releasing) listener->release();
  }
}

}  // namespace engine
