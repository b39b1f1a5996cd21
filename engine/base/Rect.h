/*
 * Keeps a corner and a size and derives the edges from them on each call, so there is no cached
 * state to update. The tests assume a width and height of zero or more: with a negative width the
 * maximum lies left of the minimum and containsPoint is false for every point.
 */
#pragma once

#include <algorithm>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

// An axis-aligned rectangle: origin is its lower-left corner (y grows upwards).
struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
  constexpr Rect(const Vec2& origin, const Size& size) : origin(origin), size(size) {}

  constexpr float getMinX() const { return origin.x; }
  constexpr float getMidX() const { return origin.x + size.width / 2; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMidY() const { return origin.y + size.height / 2; }
  constexpr float getMaxY() const { return origin.y + size.height; }

  // Edges are inside, as touch tests expect of a tap on a button's border.
  constexpr bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  constexpr bool intersectsRect(const Rect& r) const {
    // Two rectangles miss each other only if one ends strictly before the other starts on some
    // axis. Shared edges count as meeting: x ranges 0..10 and 10..15 intersect, since 10 < 10 is
    // false.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
  }
  Rect unionWithRect(const Rect& r) const {
    // Takes the outermost edges, then turns them back into a size: (0, 0, 2, 2) with (5, 5, 1, 1)
    // gives (0, 0, 6, 6). An empty rectangle still counts, so a union with ZERO stretches to the
    // origin.
    const float minX = std::min(getMinX(), r.getMinX());
    const float minY = std::min(getMinY(), r.getMinY());
    const float maxX = std::max(getMaxX(), r.getMaxX());
    const float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
  constexpr bool operator!=(const Rect& o) const { return !(*this == o); }

  static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

}  // namespace engine
