/*
 * Counts draw calls per frame; endFrame publishes the finished total, so drawCallsLastFrame does
 * not show a half-counted frame.
 */
#include "engine/render/NullRenderer.h"

namespace engine {

void NullRenderer::beginFrame(const Size&) {
  drawCalls_ = 0;
}

void NullRenderer::drawSolidRect(const AffineTransform&, const Rect&, const Color4F&) {
  ++drawCalls_;
}

void NullRenderer::endFrame() {
  drawCallsLastFrame_ = drawCalls_;
  ++framesDrawn_;
}

}  // namespace engine
