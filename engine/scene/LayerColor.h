#pragma once

#include "engine/base/Color4B.h"
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour; the colour's alpha is the layer's opacity (so fades act on it).
// By default it covers the window.
class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);

  bool init() override;
  bool init(const Color4B& color);
  bool init(const Color4B& color, float width, float height);

  void draw(Renderer& renderer, const AffineTransform& transform) override;
};

}  // namespace engine
