#include "platform/desktop/SpotlightLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/NodeRenderer.h"

SpotlightLayer* SpotlightLayer::create(const engine::Color4B& shade) {
  engine::ShaderProgram* program = engine::ShaderProgram::createWithFilenames("shaders/spot.vert", "shaders/spot.frag");
  if (!program) return nullptr;
  auto* layer = new SpotlightLayer();
  if (!layer->init(shade)) {
    layer->release();
    return nullptr;
  }
  layer->program_ = program;
  layer->autorelease();
  return layer;
}

void SpotlightLayer::setLight(const engine::Vec2& centre, float radius) {
  centre_ = centre;
  radius_ = radius;
}

void SpotlightLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
  engine::NodeRenderer* nodes = engine::NodeRenderer::from(renderer);
  if (!nodes) return;
  // gl_FragCoord counts window pixels from the lower-left corner.
  float scaleX = 1, scaleY = 1;
  if (engine::View* view = engine::Director::getInstance()->getView()) {
    scaleX = view->getScaleX();
    scaleY = view->getScaleY();
  }
  const engine::Vec2 centre = transform.apply(centre_);
  program_->setUniformVec2("position", engine::Vec2(centre.x * scaleX, centre.y * scaleY));
  program_->setUniformFloat("lightSize", radius_ * scaleY);
  const engine::Color4F color(getDisplayedColor(), getDisplayedOpacity() / 255.0f);
  nodes->drawShadedRect(transform, engine::Rect(engine::Vec2::ZERO, getContentSize()), color, *program_);
}
