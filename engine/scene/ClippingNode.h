#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

// Draws its children only where its stencil node draws (or, inverted, where it does not). The
// stencil is not a child: it is drawn with the clipping node's transform, runs its actions while
// the clipping node runs, and is never shown itself. A pixel of the stencil counts when its alpha
// is above the alpha threshold; at 1 (the default) every drawn pixel counts.
class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);

  bool init() override;
  bool init(Node* stencil);

  void setStencil(Node* stencil);
  Node* getStencil() const { return stencil_.get(); }
  void setAlphaThreshold(float threshold);  // clamped to 0..1
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setInverted(bool inverted) { inverted_ = inverted; }
  bool isInverted() const { return inverted_; }

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

 private:
  RefPtr<Node> stencil_;
  float alphaThreshold_ = 1;
  bool inverted_ = false;
};

}  // namespace engine
