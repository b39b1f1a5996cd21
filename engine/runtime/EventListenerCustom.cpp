#include "engine/runtime/EventListenerCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback) {
  auto* listener = new EventListenerCustom(eventName, std::move(callback));
  listener->autorelease();
  return listener;
}

}  // namespace engine
