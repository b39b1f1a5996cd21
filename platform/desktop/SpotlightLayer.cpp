/*
 * Draws a colour layer through the spotlight shader, turning a light given in design units into
 * window pixels for each frame. create builds the layer and gives it the shader, setLight only
 * stores the light, and draw converts it and sets the uniforms before the base class draws.
 */
#include "platform/desktop/SpotlightLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/ShaderProgram.h"

SpotlightLayer* SpotlightLayer::create(const engine::Color4B& shade) {
  engine::ShaderProgram* program = engine::ShaderProgram::createWithFilenames("shaders/spot.vert", "shaders/spot.frag");
  if (!program) return nullptr;
  auto* layer = new SpotlightLayer();
  if (!layer->init(shade)) {
    layer->release();
    return nullptr;
  }
  layer->setShaderProgram(program);
  layer->autorelease();
  return layer;
}

void SpotlightLayer::setLight(const engine::Vec2& centre, float radius) {
  centre_ = centre;
  radius_ = radius;
}

void SpotlightLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
  float scaleX = 1, scaleY = 1;
  if (engine::View* view = engine::Director::getInstance()->getView()) {
    scaleX = view->getScaleX();
    scaleY = view->getScaleY();
  }
  const engine::Vec2 centre = transform.apply(centre_);  // gl_FragCoord counts from the lower-left corner
  getShaderProgram()->setUniformVec2("position", engine::Vec2(centre.x * scaleX, centre.y * scaleY));
  // One number carries the radius, so only the vertical scale applies to it: 120 at a scaleY of
  // 1.5 becomes 180 pixels.
  getShaderProgram()->setUniformFloat("lightSize", radius_ * scaleY);
  LayerColor::draw(renderer, transform);
}
