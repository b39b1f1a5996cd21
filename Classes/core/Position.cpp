/*
 * Places nodes so that a chosen point of their scaled box lands on a target. The percentage
 * methods turn a share of the parent, the window or another node into that target, and placedX()
 * and placedY() correct it for the node's anchor. Size, scale and anchor are read at the time of
 * the call, so set them first. A null node is ignored.
 */
#include "core/Position.h"

#include <algorithm>

#include "engine/base/Rect.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

namespace {

float boxWidth(const engine::Node* node) {
  return node->getContentSize().width * node->getScaleX();
}
float boxHeight(const engine::Node* node) {
  return node->getContentSize().height * node->getScaleY();
}

float placedX(const engine::Node* node, float targetX, float ax) {
  // A node's position is where its anchor lies. With width 200, scale 0.5 and anchor 0.5, putting
  // the left edge (ax 0) on 10 gives 10 - (0 - 0.5) * 100 = 60, so the box spans 10 to 110.
  return targetX - (ax - node->getAnchorPoint().x) * boxWidth(node);
}

float placedY(const engine::Node* node, float targetY, float ay) {
  return targetY - (ay - node->getAnchorPoint().y) * boxHeight(node);
}

engine::Size parentSize(const engine::Node* node) {
  const engine::Node* parent = node->getParent();
  // The size is taken without the parent's scale, since children are placed in the parent's own
  // coordinates. Add the node to its parent before placing it by percentage.
  return parent ? parent->getContentSize() : engine::Size();
}

}  // namespace

void Position::position(engine::Node* node, float x, float y, float ax, float ay) {
  if (!node) return;
  node->setPosition(placedX(node, x, ax), placedY(node, y, ay));
}

void Position::positionY(engine::Node* node, float y, float ay) {
  if (!node) return;
  node->setPositionY(placedY(node, y, ay));
}

void Position::parent(engine::Node* node, float xPct, float yPct, float ax, float ay) {
  if (!node) return;
  const engine::Size size = parentSize(node);
  // 50 percent of a parent 800 wide is x = 400. Values below 0 or above 100 are not clamped and
  // fall outside the parent.
  position(node, xPct * size.width / 100, yPct * size.height / 100, ax, ay);
}

void Position::parentX(engine::Node* node, float xPct, float ax) {
  if (!node) return;
  node->setPositionX(placedX(node, xPct * parentSize(node).width / 100, ax));
}

void Position::parentY(engine::Node* node, float yPct, float ay) {
  if (!node) return;
  positionY(node, yPct * parentSize(node).height / 100, ay);
}

engine::Vec2 Position::getWindow(float xPct, float yPct) {
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  return engine::Vec2(xPct * size.width / 100, yPct * size.height / 100);
}

void Position::window(engine::Node* node, float xPct, float yPct, float ax, float ay) {
  // The target is in window coordinates but is set as a position within the parent, so the two
  // must coincide for the result to hold.
  const engine::Vec2 target = getWindow(xPct, yPct);
  position(node, target.x, target.y, ax, ay);
}

void Position::relative(engine::Node* node, const engine::Node* ref, float xPct, float yPct, float ax, float ay) {
  if (!node || !ref) return;
  // The bounding box is in the coordinates of ref's parent: a box at x = 100 and 50 wide gives 125
  // for 50 percent.
  const engine::Rect box = ref->getBoundingBox();
  position(node, box.origin.x + xPct * box.size.width / 100, box.origin.y + yPct * box.size.height / 100, ax, ay);
}

void Position::relativeX(engine::Node* node, const engine::Node* ref, float xPct, float ax) {
  if (!node || !ref) return;
  const engine::Rect box = ref->getBoundingBox();
  node->setPositionX(placedX(node, box.origin.x + xPct * box.size.width / 100, ax));
}

void Position::relativeY(engine::Node* node, const engine::Node* ref, float yPct, float ay) {
  if (!node || !ref) return;
  const engine::Rect box = ref->getBoundingBox();
  positionY(node, box.origin.y + yPct * box.size.height / 100, ay);
}

void Position::shift(engine::Node* node, float dx, float dy) {
  if (!node) return;
  node->setPosition(node->getPosition().x + dx, node->getPosition().y + dy);
}

engine::Node* Position::fit(engine::Node* node, const engine::Size& size, bool uniform, bool allowUpscale) {
  if (!node) return nullptr;
  const engine::Size own = node->getContentSize();
  // A node without an extent has nothing to scale.
  if (own.width <= 0 || own.height <= 0) return node;
  // Ratios come from the unscaled size, so the old scale is replaced and repeating the call
  // changes nothing.
  const float sx = size.width / own.width;
  const float sy = size.height / own.height;
  if (uniform) {
    const float smaller = std::min(sx, sy);
    // A 200 x 100 node in a 100 x 100 space has ratios 0.5 and 1 and gets 0.5. In 400 x 300 they
    // are 2 and 3, giving 2 with allowUpscale and 1 without.
    node->setScale(!allowUpscale && smaller >= 1 ? 1 : smaller);
  } else {
    // Here allowUpscale has no effect, and unequal ratios change the proportions.
    node->setScale(sx, sy);
  }
  return node;
}
