/*
 * Packs rectangles with stb_rect_pack by trying several atlas widths and keeping the layout with
 * the smallest area. pack checks the input and runs the search, and packInto tries one width and
 * measures the extent really used, which can be less than that width. When pack fails, the
 * caller's layout is left as it was.
 */
#include "tools/assetgen/AtlasPacker.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstdint>

namespace assetgen {

bool AtlasPacker::packInto(const std::vector<PackedRect>& sizes, int width, AtlasLayout& layout) const {
  std::vector<stbrp_rect> rects(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    // The id carries the input index, so layout.rects follows input order however the results are
    // arranged.
    rects[i].id = int(i);
    rects[i].w = sizes[i].width + padding_;
    rects[i].h = sizes[i].height + padding_;
  }
  // The padding sits right and below each rectangle; the atlas gets it on the far edges too.
  std::vector<stbrp_node> nodes(size_t(width + padding_));
  stbrp_context context;
  stbrp_init_target(&context, width + padding_, maxSide_ + padding_, nodes.data(), int(nodes.size()));
  if (!stbrp_pack_rects(&context, rects.data(), int(rects.size()))) return false;
  layout.width = 0;
  layout.height = 0;
  layout.rects.assign(sizes.size(), {});
  for (const stbrp_rect& r : rects) {
    PackedRect& out = layout.rects[size_t(r.id)];
    out = {r.x, r.y, sizes[size_t(r.id)].width, sizes[size_t(r.id)].height};
    layout.width = std::max(layout.width, out.x + out.width);
    layout.height = std::max(layout.height, out.y + out.height);
  }
  return true;
}

bool AtlasPacker::pack(const std::vector<PackedRect>& sizes, AtlasLayout& layout) const {
  int widest = 1;
  for (const PackedRect& r : sizes) {
    if (r.width <= 0 || r.height <= 0 || r.width > maxSide_ || r.height > maxSide_) return false;
    widest = std::max(widest, r.width);
  }
  bool found = false;
  int64_t bestArea = 0;
  AtlasLayout candidate;
  // Widths double from 64, and the last step is cut to maxSide_: a limit of 1500 tries 64, 128,
  // 256, 512, 1024 and 1500.
  for (int width = 64; width <= maxSide_; width = width < maxSide_ && width * 2 > maxSide_ ? maxSide_ : width * 2) {
    if (width >= widest && packInto(sizes, width, candidate)) {
      const int64_t area = int64_t(candidate.width) * candidate.height;
      // The strict comparison keeps the narrower attempt when two areas are equal.
      if (!found || area < bestArea) {
        layout = candidate;
        bestArea = area;
        found = true;
      }
    }
    if (width == maxSide_) break;
  }
  return found;
}

}  // namespace assetgen
