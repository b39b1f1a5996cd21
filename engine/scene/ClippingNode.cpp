/*
 * Draws a node's content through a mask drawn by a separate stencil node. The stencil is not added
 * as a child, so the lifecycle calls and the visit are forwarded to it by hand.
 */
#include "engine/scene/ClippingNode.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/scene/NodeRenderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
  return engine::create<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
  return engine::create<ClippingNode>(stencil);
}

bool ClippingNode::init() {
  return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
  setStencil(stencil);
  return Node::init();
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil_ == stencil) return;
  // Swapping while running gives the old stencil its exit calls and the new one the enter calls it
  // missed, so both match this node's state.
  if (stencil_ && isRunning()) {
    stencil_->onExitTransitionDidStart();
    stencil_->onExit();
  }
  stencil_ = stencil;
  if (stencil_ && isRunning()) {
    stencil_->onEnter();
    stencil_->onEnterTransitionDidFinish();
  }
}

void ClippingNode::setAlphaThreshold(float threshold) {
  alphaThreshold_ = std::clamp(threshold, 0.0f, 1.0f);
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  if (stencil_) stencil_->onExitTransitionDidStart();
  Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  if (stencil_ && stencil_->isRunning()) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (stencil_) stencil_->cleanup();
  Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
  // Without a stencil, while hidden, or when no NodeRenderer is obtained, the node is visited
  // without any clipping.
  NodeRenderer* nodes = stencil_ && isVisible() ? NodeRenderer::from(renderer) : nullptr;
  if (!nodes) {
    Node::visit(renderer, parentTransform);
    return;
  }
  nodes->beginStencil(alphaThreshold_, inverted_);
  // The stencil moves with this node, so the node's own transform is multiplied in here. It must
  // be drawn between beginStencil and beginStencilContent, before the content it masks.
  stencil_->visit(renderer, parentTransform * getNodeToParentTransform());
  nodes->beginStencilContent();
  Node::visit(renderer, parentTransform);
  nodes->endStencil();
}

}  // namespace engine
