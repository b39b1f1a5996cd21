/*
 * Turns a destination into a displacement at start and leaves the moving to MoveBy.
 */
#include "engine/actions/MoveTo.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return engine::create<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
  end_ = position;
  return MoveBy::init(duration, Vec2::ZERO);
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Replaces the zero delta from init. Being a displacement, it lets outside moves during the run
  // shift the end point too.
  delta_ = end_ - target->getPosition();
}

}  // namespace engine
