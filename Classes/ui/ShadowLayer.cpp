/*
 * Dims the window through a shader whose light position and size are stored in pixels. The setters
 * convert from design units with the view's current scale and origin, the getters convert back,
 * and draw hands the stored values to the shader. A getter therefore returns what was set only
 * while the view's mapping stays the same.
 */
#include "ui/ShadowLayer.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

namespace {

// The view's design-to-pixel scale and the origin of its viewport; identity without a view.
struct PixelMapping {
  engine::Vec2 scale{1, 1};
  engine::Vec2 origin;
};

PixelMapping pixelMapping() {
  PixelMapping mapping;
  if (const engine::View* view = engine::Director::getInstance()->getView()) {
    mapping.scale = engine::Vec2(view->getScaleX(), view->getScaleY());
    mapping.origin = view->getViewportRect().origin;
  }
  return mapping;
}

}  // namespace

ShadowLayer* ShadowLayer::create() {
  return engine::create<ShadowLayer>();
}

bool ShadowLayer::init() {
  if (!LayerColor::init(engine::Color4B(0, 0, 0, kOpacity))) return false;
  engine::ShaderProgram* program = engine::ShaderProgram::createWithFilenames(kVertexShader, kFragmentShader);
  if (!program) {
    engine::log(engine::LogLevel::Error, "ShadowLayer: the spot shader cannot be loaded");
    return false;
  }
  setShaderProgram(program);
  return true;
}

void ShadowLayer::setLightPosition(const engine::Vec2& designPoint) {
  const PixelMapping mapping = pixelMapping();
  // With a scale of 0.5 and an origin of (0, 20), the design point (100, 200) is stored as (50,
  // 120).
  lightPosition_ = engine::Vec2(designPoint.x * mapping.scale.x + mapping.origin.x,
                                designPoint.y * mapping.scale.y + mapping.origin.y);
}

engine::Vec2 ShadowLayer::getLightPosition() const {
  const PixelMapping mapping = pixelMapping();
  return {(lightPosition_.x - mapping.origin.x) / mapping.scale.x,
          (lightPosition_.y - mapping.origin.y) / mapping.scale.y};
}

void ShadowLayer::setLightSize(float designSize) {
  // A length needs no origin, and the horizontal scale alone sets it, so the light has one size
  // for both axes.
  lightSize_ = designSize * pixelMapping().scale.x;
}

float ShadowLayer::getLightSize() const {
  return lightSize_ / pixelMapping().scale.x;
}

void ShadowLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
  if (engine::ShaderProgram* program = getShaderProgram()) {
    // The values must be in place before the base class draws with this program.
    program->setUniformVec2("position", lightPosition_);
    program->setUniformFloat("lightSize", lightSize_);
  }
  LayerColor::draw(renderer, transform);
}
