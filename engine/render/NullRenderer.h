#pragma once

#include <cstddef>

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing: headless runs visit the tree through it. It counts what it was asked to draw so
// that tests can see the draw step happen.
class NullRenderer : public Renderer {
 public:
  void beginFrame(const Size& designSize) override;
  void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4F& color) override;
  void endFrame() override;

  size_t framesDrawn() const { return framesDrawn_; }
  size_t drawCallsLastFrame() const { return drawCallsLastFrame_; }

 private:
  size_t framesDrawn_ = 0;
  size_t drawCalls_ = 0;
  size_t drawCallsLastFrame_ = 0;
};

}  // namespace engine
