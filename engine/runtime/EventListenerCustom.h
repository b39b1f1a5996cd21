/*
 * Ties one callback to a custom event name, which doubles as the listener id, so listeners for the
 * same name share an id.
 */
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/EventListener.h"

namespace engine {

class EventCustom;

// Listens to the custom events of one name.
class EventListenerCustom : public EventListener {
 public:
  using Callback = std::function<void(EventCustom*)>;

  static EventListenerCustom* create(const std::string& eventName, Callback callback);

  EventListenerCustom(const std::string& eventName, Callback callback)
      : EventListener(Type::Custom, eventName), callback_(std::move(callback)) {}
  bool checkAvailable() const override { return static_cast<bool>(callback_); }
  void invoke(EventCustom* event) const {
    // Calling an empty std::function would throw, so a listener without a callback ignores the
    // event.
    if (callback_) callback_(event);
  }

 private:
  Callback callback_;
};

}  // namespace engine
