#pragma once

#include "engine/runtime/Event.h"

namespace engine {

class Touch;

// A touch going down, moving, going up or being cancelled.
class EventTouch : public Event {
 public:
  enum class EventCode { Began, Moved, Ended, Cancelled };

  EventTouch(EventCode code, Touch* touch) : Event(Type::Touch), code_(code), touch_(touch) {}

  EventCode getEventCode() const { return code_; }
  Touch* getTouch() const { return touch_; }

 private:
  EventCode code_;
  Touch* touch_;
};

}  // namespace engine
