/*
 * Builds fades to full opacity; the interpolation is inherited from FadeTo.
 */
#include "engine/actions/FadeIn.h"

#include "engine/base/Create.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
  return engine::create<FadeIn>(duration);
}

}  // namespace engine
