#pragma once

#include "engine/actions/ScaleTo.h"

namespace engine {

// Multiplies its target's scale by the given factors.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float factor);
  static ScaleBy* create(float duration, float factorX, float factorY);

  bool init(float duration, float factorX, float factorY);
  void startWithTarget(Node* target) override;

 private:
  float factorX_ = 1, factorY_ = 1;
};

}  // namespace engine
