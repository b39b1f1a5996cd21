#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color4F.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"

namespace engine {

// What the Director's draw step talks to. A frame is beginFrame, the draw calls that the node tree
// makes as it is visited (back to front), then endFrame. Transforms take node space to design units.
class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void beginFrame(const Size& designSize) = 0;
  // A filled rectangle of node space (colour layers, backgrounds).
  virtual void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color) = 0;
  virtual void endFrame() = 0;
};

}  // namespace engine
