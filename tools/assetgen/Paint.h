#pragma once

#include <functional>

#include "tools/assetgen/Color.h"
#include "tools/assetgen/Shape.h"

namespace assetgen {

// The colour a fill lays down at each point.
class Paint {
 public:
  using Source = std::function<Color(float x, float y)>;

  Paint(Color color) : source_([color](float, float) { return color; }) {}  // NOLINT: a colour is a paint
  explicit Paint(Source source) : source_(std::move(source)) {}

  static Paint linear(Point from, Point to, Color start, Color end);
  static Paint vertical(float top, float bottom, Color start, Color end) {
    return linear({0, top}, {0, bottom}, start, end);
  }
  static Paint radial(Point centre, float radius, Color inner, Color outer);

  Color at(float x, float y) const { return source_(x, y); }

 private:
  Source source_;
};

}  // namespace assetgen
