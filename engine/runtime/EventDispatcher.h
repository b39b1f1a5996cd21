#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;
class Ref;
class Scene;

// Delivers touch and custom events to listeners, synchronously and in a fixed order: fixed
// priorities below 0 (lowest first), then scene-graph listeners (front-most node first: children
// before parents, higher z-order and later siblings first), then fixed priorities above 0. Among
// equals, the listener added first goes first.
//
// Listeners may be added and removed from inside any callback: one added during a dispatch first
// hears the next event; one removed is never called again.
class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);  // not 0
  // Adds a custom listener at fixed priority 1 and returns it (the handle to remove it by). The
  // owner, when given, is the object whose callback it is: it is retained for each call, so that
  // the callback may release it. The owner removes the listener before it goes.
  EventListenerCustom* addCustomEventListener(const std::string& eventName, std::function<void(EventCustom*)> callback,
                                              Ref* owner = nullptr);

  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeCustomEventListeners(const std::string& eventName);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* node, bool recursive = false);
  void resumeEventListenersForTarget(Node* node, bool recursive = false);
  bool hasEventListener(const std::string& listenerId) const;

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& eventName, void* data = nullptr);

  // The scene whose tree orders scene-graph listeners (the Director's running scene).
  void setSceneRoot(Scene* scene);

 private:
  struct Group {
    std::vector<EventListener*> fixed;       // sorted by priority when fixedSorted
    std::vector<EventListener*> sceneGraph;  // sorted front-most first when sceneGraphOrder matches
    bool fixedSorted = true;
    uint64_t sceneGraphOrder = 0;
  };

  void addListener(EventListener* listener);
  void unregister(EventListener* listener);
  Group* findGroup(const std::string& listenerId);
  void refreshNodeOrder();
  void sortGroup(Group& group);
  void snapshotListeners(const std::string& listenerId, std::vector<EventListener*>& snapshot);
  bool isCallable(const EventListener* listener) const;
  void dispatchTouch(EventTouch& event, const std::vector<EventListener*>& listeners);
  void dispatchCustom(EventCustom& event, const std::vector<EventListener*>& listeners);
  void collectGarbage();
  void visitForOrder(Node* node);

  std::unordered_map<std::string, Group> groups_;
  std::unordered_map<const Node*, std::vector<EventListener*>> nodeListeners_;
  std::unordered_map<const Node*, int> nodeOrder_;  // front-most = highest
  int nextNodeOrder_ = 0;
  Scene* sceneRoot_ = nullptr;
  uint64_t orderedRevision_ = UINT64_MAX;
  const Scene* orderedRoot_ = nullptr;
  bool nodeOrderDirty_ = true;
  uint64_t orderGeneration_ = 1;
  std::deque<std::vector<EventListener*>> snapshots_;  // one per nesting depth, reused
  std::vector<EventListener*> pendingRelease_;         // removed during a dispatch
  size_t depth_ = 0;
  bool enabled_ = true;
};

}  // namespace engine
