#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace engine {

// Moves its target by a displacement. Moves stack: when something else moves the target during the
// run, this action carries on from there instead of snapping back.
class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);

  bool init(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 protected:
  Vec2 delta_;
  Vec2 start_;
  Vec2 previous_;
};

}  // namespace engine
