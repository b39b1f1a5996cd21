/*
 * Builds fades to zero opacity; the interpolation is inherited from FadeTo.
 */
#include "engine/actions/FadeOut.h"

#include "engine/base/Create.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
  return engine::create<FadeOut>(duration);
}

}  // namespace engine
