#pragma once

#include "engine/actions/ActionInstant.h"
#include "engine/base/Vec2.h"

namespace engine {

// Puts its target at a position.
class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);

  bool init(const Vec2& position) {
    position_ = position;
    return true;
  }
  void update(float progress) override;

 private:
  Vec2 position_;
};

}  // namespace engine
