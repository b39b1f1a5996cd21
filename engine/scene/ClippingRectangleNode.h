#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Draws itself and its children cut to a rectangle of its own node space. Subclasses (a slot reel,
// for example) override init() and update() as any node does; they call this init first.
class ClippingRectangleNode : public Node {
 public:
  static ClippingRectangleNode* create();
  static ClippingRectangleNode* create(const Rect& clippingRegion);

  bool init() override;
  virtual bool init(const Rect& clippingRegion);

  void setClippingRegion(const Rect& region) { clippingRegion_ = region; }
  const Rect& getClippingRegion() const { return clippingRegion_; }
  void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
  bool isClippingEnabled() const { return clippingEnabled_; }

  void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

 private:
  Rect clippingRegion_;
  bool clippingEnabled_ = true;
};

}  // namespace engine
