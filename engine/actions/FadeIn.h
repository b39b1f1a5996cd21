#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades its target from its current opacity to 255.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  bool init(float duration) { return FadeTo::init(duration, 255); }
};

}  // namespace engine
