/*
 * Builds regions as a bounding box paired with a closure that returns the signed distance to the
 * edge. Primitives compute that distance from their geometry, while the combining methods wrap the
 * distances of existing shapes with min, max, abs or an offset. Closures hold copies of their
 * operands, so a combined shape does not depend on the lifetime of its parts. Coverage is derived
 * from the distance alone; the box is kept beside it and has to enclose whatever the distance
 * makes visible.
 */
#include "tools/assetgen/Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

float length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

// The spare pixel on each side keeps the soft edge inside the box, since coverage stays above zero
// until half a pixel outside the outline.
Box around(float cx, float cy, float rx, float ry) {
  return {cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1};
}

Box unionOf(const Box& a, const Box& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

float Shape::coverage(float x, float y) const {
  // The edge ramp is one pixel wide: distance -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
  return std::clamp(0.5f - distance_(x, y), 0.0f, 1.0f);
}

Shape Shape::roundedRect(float x, float y, float w, float h, float radius) {
  const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
  // A radius beyond half the shorter side would make the corners overlap; a 40 by 20 box asked for
  // 30 gets 10 and becomes a pill.
  const float r = std::clamp(radius, 0.0f, std::min(hw, hh));
  return Shape({x - 1, y - 1, x + w + 1, y + h + 1}, [=](float px, float py) {
    // Symmetry folds the point into one quadrant, measured from the centre of the corner arc. The
    // length term acts beyond that centre, the min term inside it. For a 40 by 20 box with r = 5,
    // the middle gives q = (-15, -5) and a distance of -5 - 5 = -10.
    const float qx = std::abs(px - cx) - hw + r, qy = std::abs(py - cy) - hh + r;
    return length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  });
}

Shape Shape::circle(float cx, float cy, float radius) {
  return Shape(around(cx, cy, radius, radius), [=](float px, float py) { return length(px - cx, py - cy) - radius; });
}

Shape Shape::ellipse(float cx, float cy, float rx, float ry) {
  // Scaled circle distance: exact on the axes, close enough elsewhere for the shapes drawn here.
  const float scale = std::min(rx, ry);
  // Dividing by the radii maps the ellipse to a unit circle, and the smaller radius scales the
  // result back to pixels. Both radii must be non-zero.
  return Shape(around(cx, cy, rx, ry),
               [=](float px, float py) { return (length((px - cx) / rx, (py - cy) / ry) - 1.0f) * scale; });
}

Shape Shape::ring(float cx, float cy, float radius, float thickness) {
  // The radius is the middle of the band: radius 20 with thickness 4 covers 18 to 22.
  return circle(cx, cy, radius).outline(thickness);
}

Shape Shape::polygon(std::vector<Point> points) {
  // Starts inside out so that the first point replaces it entirely. Without points it stays
  // inverted and the distance is 1e9, which gives no coverage.
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Point& p : points) box = unionOf(box, {p.x - 1, p.y - 1, p.x + 1, p.y + 1});
  return Shape(box, [points = std::move(points)](float px, float py) {
    // Distance to the nearest edge, signed by the even-odd rule.
    float best = 1e9f;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is included without
    // repeating the first corner.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point& a = points[i];
      const Point& b = points[j];
      const float ex = b.x - a.x, ey = b.y - a.y, wx = px - a.x, wy = py - a.y;
      const float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
      best = std::min(best, length(wx - ex * t, wy - ey * t));
      // Treating one end of the edge as open counts a shared corner once. It also skips horizontal
      // edges, so ey is not zero in the division.
      if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
  });
}

Shape Shape::segment(Point a, Point b, float width) {
  const float r = width / 2;
  const Box box{std::min(a.x, b.x) - r - 1, std::min(a.y, b.y) - r - 1, std::max(a.x, b.x) + r + 1,
                std::max(a.y, b.y) + r + 1};
  return Shape(box, [=](float px, float py) {
    const float ex = b.x - a.x, ey = b.y - a.y, wx = px - a.x, wy = py - a.y;
    // Clamping t to the ends of the segment is what makes the caps round; two equal points give a
    // disc.
    const float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
    return length(wx - ex * t, wy - ey * t) - r;
  });
}

Shape Shape::annularSector(float cx, float cy, float inner, float outer, float from, float to) {
  const float mid = (from + to) / 2, half = (to - from) / 2;
  return Shape(around(cx, cy, outer, outer), [=](float px, float py) {
    const float dx = px - cx, dy = py - cy, r = length(dx, dy);
    const float radial = std::max(r - outer, inner - r);
    float delta = std::atan2(dy, dx) - mid;
    // Wraps the difference to -pi..pi, because atan2 jumps at 9 o'clock. For a sector from 170 to
    // 190 degrees, a point at -175 differs from the middle by -355, which becomes 5 and lies
    // inside.
    delta = std::remainder(delta, 2 * std::numbers::pi_v<float>);
    // Angle times radius gives an arc length, making this comparable with the radial distance in
    // pixels.
    const float angular = (std::abs(delta) - half) * std::max(r, 1.0f);
    return std::max(radial, angular);
  });
}

Shape Shape::star(float cx, float cy, float outer, float inner, int points, float rotation) {
  std::vector<Point> corners;
  for (int i = 0; i < points * 2; ++i) {
    // The quarter turn back puts the first tip at the top, as y points down. Five points give ten
    // corners 36 degrees apart, alternating between the outer and inner radius.
    const float angle = rotation - std::numbers::pi_v<float> / 2 + i * std::numbers::pi_v<float> / points;
    const float r = i % 2 == 0 ? outer : inner;
    corners.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
  }
  return polygon(std::move(corners));
}

Shape Shape::regular(float cx, float cy, float radius, int sides, float rotation) {
  std::vector<Point> corners;
  for (int i = 0; i < sides; ++i) {
    const float angle = rotation - std::numbers::pi_v<float> / 2 + i * 2 * std::numbers::pi_v<float> / sides;
    corners.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  return polygon(std::move(corners));
}

Shape Shape::intersect(const Shape& other) const {
  // Operands that lie well apart leave a box whose left exceeds its right, or whose top exceeds
  // its bottom.
  const Box box{std::max(bounds_.left, other.bounds_.left), std::max(bounds_.top, other.bounds_.top),
                std::min(bounds_.right, other.bounds_.right), std::min(bounds_.bottom, other.bounds_.bottom)};
  return Shape(box, [a = *this, b = other](float x, float y) { return std::max(a.distance(x, y), b.distance(x, y)); });
}

Shape Shape::subtract(const Shape& other) const {
  // Cutting away cannot enlarge a shape, so its own box still holds. Negating b's distance turns
  // its outside into the inside.
  return Shape(bounds_,
               [a = *this, b = other](float x, float y) { return std::max(a.distance(x, y), -b.distance(x, y)); });
}

Shape Shape::unite(const Shape& other) const {
  return Shape(unionOf(bounds_, other.bounds_),
               [a = *this, b = other](float x, float y) { return std::min(a.distance(x, y), b.distance(x, y)); });
}

Shape Shape::outline(float width) const {
  const float r = width / 2;
  const Box box{bounds_.left - r, bounds_.top - r, bounds_.right + r, bounds_.bottom + r};
  // The absolute value makes the old edge the centre line, so the band reaches half the width to
  // either side.
  return Shape(box, [a = *this, r](float x, float y) { return std::abs(a.distance(x, y)) - r; });
}

Shape Shape::grow(float amount) const {
  // A negative amount shrinks the shape and its box together.
  const Box box{bounds_.left - amount, bounds_.top - amount, bounds_.right + amount, bounds_.bottom + amount};
  return Shape(box, [a = *this, amount](float x, float y) { return a.distance(x, y) - amount; });
}

}  // namespace assetgen
