#pragma once

#include <vector>

namespace assetgen {

struct PackedRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct AtlasLayout {
  int width = 0, height = 0;
  std::vector<PackedRect> rects;  // in input order
};

// Places rectangles without overlap in the smallest atlas it finds, at most `maxSide` on a side,
// keeping `padding` clear pixels between neighbours so that filtering does not bleed.
class AtlasPacker {
 public:
  explicit AtlasPacker(int maxSide = 2048, int padding = 2) : maxSide_(maxSide), padding_(padding) {}

  // False when the rectangles do not fit.
  bool pack(const std::vector<PackedRect>& sizes, AtlasLayout& layout) const;

 private:
  bool packInto(const std::vector<PackedRect>& sizes, int width, AtlasLayout& layout) const;

  int maxSide_;
  int padding_;
};

}  // namespace assetgen
