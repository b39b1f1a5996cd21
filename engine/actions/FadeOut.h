#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades its target from its current opacity to 0.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  bool init(float duration) { return FadeTo::init(duration, 0); }
};

}  // namespace engine
