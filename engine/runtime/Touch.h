#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

// One finger (or the mouse) on the screen, from down to up. Locations are in design units with the
// origin at the lower-left corner of the window.
class Touch : public Ref {
 public:
  Touch(int id, const Vec2& location) : id_(id), location_(location), previous_(location), start_(location) {}

  int getId() const { return id_; }
  const Vec2& getLocation() const { return location_; }
  const Vec2& getPreviousLocation() const { return previous_; }
  const Vec2& getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }

  void moveTo(const Vec2& location) {
    previous_ = location_;
    location_ = location;
  }

 private:
  int id_;
  Vec2 location_;
  Vec2 previous_;
  Vec2 start_;
};

}  // namespace engine
