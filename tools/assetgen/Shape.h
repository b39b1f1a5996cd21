#pragma once

#include <functional>
#include <vector>

namespace assetgen {

struct Point {
  float x = 0, y = 0;
};

struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// A region given by its signed distance in pixels (negative inside), so that every edge can be
// anti-aliased the same way: a pixel's coverage is how far its centre lies inside the edge.
// Coordinates are pixels with the origin at the top-left, y down.
class Shape {
 public:
  using Distance = std::function<float(float x, float y)>;

  Shape(Box bounds, Distance distance) : bounds_(bounds), distance_(std::move(distance)) {}

  static Shape rect(float x, float y, float w, float h) { return roundedRect(x, y, w, h, 0); }
  static Shape roundedRect(float x, float y, float w, float h, float radius);
  static Shape circle(float cx, float cy, float radius);
  static Shape ellipse(float cx, float cy, float rx, float ry);
  static Shape ring(float cx, float cy, float radius, float thickness);
  static Shape polygon(std::vector<Point> points);
  // A straight stroke with round caps.
  static Shape segment(Point a, Point b, float width);
  // The part of an annulus between two angles (radians, clockwise from 3 o'clock, y down).
  static Shape annularSector(float cx, float cy, float inner, float outer, float from, float to);
  static Shape star(float cx, float cy, float outer, float inner, int points, float rotation = 0);
  static Shape regular(float cx, float cy, float radius, int sides, float rotation = 0);

  Shape intersect(const Shape& other) const;
  Shape subtract(const Shape& other) const;
  Shape unite(const Shape& other) const;
  // The band of the given width centred on this shape's edge.
  Shape outline(float width) const;
  Shape grow(float amount) const;

  const Box& bounds() const { return bounds_; }
  float distance(float x, float y) const { return distance_(x, y); }
  // Fraction of the pixel whose centre is (x, y) that lies inside.
  float coverage(float x, float y) const;

 private:
  Box bounds_;
  Distance distance_;
};

}  // namespace assetgen
