#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {
class Node;
}

// Places nodes by percentages of their parent, of the window or of another node. Every placing
// operation puts the point (ax, ay) of the node's box (content size times scale) on the target
// point, whatever the node's own anchor.
class Position {
 public:
  Position() = delete;

  static void parent(engine::Node* node, float xPct, float yPct, float ax, float ay);
  static void parentX(engine::Node* node, float xPct, float ax);
  static void parentY(engine::Node* node, float yPct, float ay);
  static void window(engine::Node* node, float xPct, float yPct, float ax, float ay);
  static engine::Vec2 getWindow(float xPct, float yPct);
  // ref is expected to share the node's parent.
  static void relative(engine::Node* node, const engine::Node* ref, float xPct, float yPct, float ax, float ay);
  static void relativeX(engine::Node* node, const engine::Node* ref, float xPct, float ax);
  static void relativeY(engine::Node* node, const engine::Node* ref, float yPct, float ay);
  static void position(engine::Node* node, float x, float y, float ax, float ay);
  static void positionY(engine::Node* node, float y, float ay);
  static void shift(engine::Node* node, float dx, float dy);
  // Scales the node to fit size: uniformly by the smaller ratio (never above 1 unless
  // allowUpscale), or each axis by its own ratio.
  static engine::Node* fit(engine::Node* node, const engine::Size& size, bool uniform, bool allowUpscale);
};
