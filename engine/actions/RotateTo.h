#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns its target to an angle in clockwise degrees, straight from where it is (no wrapping, no
// shortest way round), so that the angle read back afterwards is exactly the one asked for.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);

  bool init(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  float start_ = 0;
  float end_ = 0;
};

}  // namespace engine
