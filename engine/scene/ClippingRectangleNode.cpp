/*
 * Brackets the ordinary node visit with a clip rectangle, pushed before it and popped after it, so
 * that what the visit draws is cut to the region.
 */
#include "engine/scene/ClippingRectangleNode.h"

#include "engine/base/Create.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() {
  return engine::create<ClippingRectangleNode>();
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
  return engine::create<ClippingRectangleNode>(clippingRegion);
}

bool ClippingRectangleNode::init() {
  return init(Rect::ZERO);
}

bool ClippingRectangleNode::init(const Rect& clippingRegion) {
  clippingRegion_ = clippingRegion;
  return Node::init();
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
  // With clipping off, a hidden node or no NodeRenderer, the visit runs uncut and nothing is
  // pushed.
  NodeRenderer* nodes = clippingEnabled_ && isVisible() ? NodeRenderer::from(renderer) : nullptr;
  if (!nodes) {
    Node::visit(renderer, parentTransform);
    return;
  }
  // The region is in node space, so it goes with the node's own transform applied.
  nodes->pushClipRect(parentTransform * getNodeToParentTransform(), clippingRegion_);
  Node::visit(renderer, parentTransform);
  nodes->popClipRect();
}

}  // namespace engine
