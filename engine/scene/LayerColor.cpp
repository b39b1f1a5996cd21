/*
 * Fills the node's content rectangle with its displayed colour and opacity. The colour given at
 * init is split into the node's colour and opacity, so later changes to either, or fades from a
 * parent, show in the next draw.
 */
#include "engine/scene/LayerColor.h"

#include "engine/base/Color4F.h"
#include "engine/base/Create.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {

LayerColor* LayerColor::create() {
  return engine::create<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
  return engine::create<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return engine::create<LayerColor>(color, width, height);
}

bool LayerColor::init() {
  // Transparent black, so the layer draws nothing until it is given some opacity.
  return init(Color4B(0, 0, 0, 0));
}

bool LayerColor::init(const Color4B& color) {
  const Size window = Director::getInstance()->getWinSize();
  return init(color, window.width, window.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  // Must follow Layer::init(), which sets the content size to the window's.
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform) {
  const Color4F color(getDisplayedColor(), getDisplayedOpacity() / 255.0f);
  if (color.a <= 0) return;
  const Rect rect(Vec2::ZERO, getContentSize());
  NodeRenderer* nodes = NodeRenderer::from(renderer);
  // The shaded path needs both a program and a NodeRenderer; otherwise the base renderer draws a
  // plain rectangle.
  if (shaderProgram_ && nodes) {
    nodes->drawShadedRect(transform, rect, color, *shaderProgram_);
  } else {
    renderer.drawSolidRect(transform, rect, color);
  }
}

}  // namespace engine
