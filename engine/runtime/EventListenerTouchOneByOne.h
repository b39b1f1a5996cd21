#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/runtime/EventListener.h"

namespace engine {

class Event;
class Touch;

// Receives touches one at a time. onTouchBegan answers whether the listener claims the touch; only
// a claimer gets that touch's moves, end or cancel. A swallowing listener's claim keeps the touch
// from the listeners after it. Independently, Event::stopPropagation() in any callback keeps that
// event from every listener after, claimed or not.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static constexpr const char* kListenerId = "__touch_one_by_one";

  static EventListenerTouchOneByOne* create();
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne, kListenerId) {}

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
  bool isSwallowTouches() const { return swallowTouches_; }
  bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

  bool hasClaimed(int touchId) const { return std::find(claimed_.begin(), claimed_.end(), touchId) != claimed_.end(); }

 private:
  friend class EventDispatcher;

  void claim(int touchId) { claimed_.push_back(touchId); }
  void unclaim(int touchId) { std::erase(claimed_, touchId); }

  bool swallowTouches_ = false;
  std::vector<int> claimed_;
};

}  // namespace engine
