/*
 * Works out the end scales from factors when the action starts and leaves the interpolation to
 * ScaleTo.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) {
  return engine::create<ScaleBy>(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
  return engine::create<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
  factorX_ = factorX;
  factorY_ = factorY;
  // These end scales are placeholders until startWithTarget replaces them.
  return ScaleTo::init(duration, 1, 1);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Needs the start scale read by the base call: a node at 2 with factor 1.5 ends at 3.
  endX_ = startX_ * factorX_;
  endY_ = startY_ * factorY_;
}

}  // namespace engine
