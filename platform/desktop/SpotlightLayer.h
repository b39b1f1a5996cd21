#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ShaderProgram.h"

// A colour layer drawn through the spotlight shader: dark everywhere but a soft clear circle.
// The gallery's own node, until the effects overlay brings the game's.
class SpotlightLayer : public engine::LayerColor {
 public:
  // Null when the shader files are missing.
  static SpotlightLayer* create(const engine::Color4B& shade);

  // Centre and radius in design units; the shader gets them in window pixels.
  void setLight(const engine::Vec2& centre, float radius);
  engine::ShaderProgram* getProgram() const { return program_.get(); }

  void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;

 private:
  engine::RefPtr<engine::ShaderProgram> program_;
  engine::Vec2 centre_;
  float radius_ = 0;
};
