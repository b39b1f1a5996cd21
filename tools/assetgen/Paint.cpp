/*
 * Builds gradients as closures that hold their geometry and colours by value. Each turns a point
 * into a t clamped to 0..1 and mixes its two colours by it.
 */
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Paint Paint::linear(Point from, Point to, Color start, Color end) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  // The floor avoids a division by zero when both ends coincide. From (0,10) to (0,30), a point at
  // y = 15 gives t = 5 * 20 / 400 = 0.25.
  const float lengthSquared = std::max(dx * dx + dy * dy, 1e-6f);
  return Paint([=](float x, float y) {
    const float t = std::clamp(((x - from.x) * dx + (y - from.y) * dy) / lengthSquared, 0.0f, 1.0f);
    return start.mix(end, t);
  });
}

Paint Paint::radial(Point centre, float radius, Color inner, Color outer) {
  return Paint([=](float x, float y) {
    const float t = std::clamp(std::hypot(x - centre.x, y - centre.y) / std::max(radius, 1e-3f), 0.0f, 1.0f);
    return inner.mix(outer, t);
  });
}

}  // namespace assetgen
