/*
 * Declares a linear change of separate x and y scales whose end values a subclass can set at
 * start.
 */
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Scales its target to the given factors.
class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);

  bool init(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 protected:
  float startX_ = 1, startY_ = 1;
  // Set by init; a subclass may replace them in startWithTarget, once the start scales are known.
  float endX_ = 1, endY_ = 1;
};

}  // namespace engine
