#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ShaderProgram.h"

namespace engine {

// A layer filled with one colour; the colour's alpha is the layer's opacity (so fades act on it).
// By default it covers the window. A shader program, when set, replaces the plain fill (a dark
// overlay with a lit spot, for instance); renderers that draw only rectangles keep the fill.
class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);

  bool init() override;
  bool init(const Color4B& color);
  bool init(const Color4B& color, float width, float height);

  void setShaderProgram(ShaderProgram* program) { shaderProgram_ = program; }
  ShaderProgram* getShaderProgram() const { return shaderProgram_.get(); }

  void draw(Renderer& renderer, const AffineTransform& transform) override;

 private:
  RefPtr<ShaderProgram> shaderProgram_;
};

}  // namespace engine
