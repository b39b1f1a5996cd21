#pragma once

#include "engine/scene/LayerColor.h"

// A colour layer drawn through the package's spotlight shader: dark everywhere but a soft clear
// circle. The shader takes its light in window pixels, so the layer converts its design-unit light
// at every draw (the window may have been resized).
class SpotlightLayer : public engine::LayerColor {
 public:
  // Null when the shader files are missing.
  static SpotlightLayer* create(const engine::Color4B& shade);

  // Centre (in the layer's space) and radius in design units.
  void setLight(const engine::Vec2& centre, float radius);

  void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;

 private:
  engine::Vec2 centre_;
  float radius_ = 0;
};
