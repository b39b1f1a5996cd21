#pragma once

#include "engine/scene/LayerColor.h"
#include "engine/scene/ShaderProgram.h"

// The dark full-window layer of the spotlight: black at opacity 180, drawn through the package's
// spot shader, which leaves a soft-edged lit circle of the light size around the light position.
// Both are kept in window pixels, as the shader compares them with gl_FragCoord; the accessors speak
// design units.
class ShadowLayer : public engine::LayerColor {
 public:
  static constexpr uint8_t kOpacity = 180;
  static constexpr const char* kVertexShader = "shaders/spot.vert";
  static constexpr const char* kFragmentShader = "shaders/spot.frag";

  // Null (logged) when the shader sources are missing.
  static ShadowLayer* create();

  using engine::LayerColor::init;
  bool init() override;

  void setLightPosition(const engine::Vec2& designPoint);
  engine::Vec2 getLightPosition() const;
  void setLightSize(float designSize);
  float getLightSize() const;

  const engine::Vec2& getLightPositionInPixels() const { return lightPosition_; }
  float getLightSizeInPixels() const { return lightSize_; }

  void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;

 private:
  engine::Vec2 lightPosition_;
  float lightSize_ = 0;
};
