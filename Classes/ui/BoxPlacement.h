#pragma once

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

// Moves a node so that the point `fraction` of its box ((0, 0) lower-left, (1, 1) upper-right, in
// its parent's space) lands on `target`, whatever the node's own anchor.
// TODO(ui): switch to Position once it is in core.
inline void placeBoxPoint(engine::Node* node, const engine::Vec2& fraction, const engine::Vec2& target) {
  const engine::Rect box = node->getBoundingBox();
  const engine::Vec2 point(box.origin.x + fraction.x * box.size.width, box.origin.y + fraction.y * box.size.height);
  node->setPosition(node->getPosition() + (target - point));
}

// The point `fraction` of a node's box in its parent's space.
inline engine::Vec2 boxPoint(const engine::Node* node, const engine::Vec2& fraction) {
  const engine::Rect box = node->getBoundingBox();
  return {box.origin.x + fraction.x * box.size.width, box.origin.y + fraction.y * box.size.height};
}

inline void shiftNode(engine::Node* node, float dx, float dy) {
  node->setPosition(node->getPosition() + engine::Vec2(dx, dy));
}
