/*
 * Renders glyphs on demand into a CPU pixel buffer and copies that buffer to a shared texture.
 * find() serves known glyphs from a map, and otherwise renders the glyph, reserves a place in the
 * current row and writes its pixels. reserve() starts new rows and calls grow() until the glyph
 * fits or the size limit is reached. Pixel changes set a dirty flag, and the texture sees them at
 * the next upload().
 */
#include "engine/scene/GlyphAtlas.h"

#include <algorithm>
#include <memory>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr int kMaxSide = 2048;
// The gap right of and below each glyph keeps texture filtering from picking up its neighbour.
constexpr int kPadding = 1;

}  // namespace

GlyphAtlas& GlyphAtlas::forFont(SystemFont& font) {
  // Atlases stay in this map once made, and each holds a RefPtr to its font, so a key's address is
  // not reused by another font.
  static std::unordered_map<const SystemFont*, std::unique_ptr<GlyphAtlas>> atlases;
  std::unique_ptr<GlyphAtlas>& atlas = atlases[&font];
  if (!atlas) atlas = std::make_unique<GlyphAtlas>(font);
  return *atlas;
}

GlyphAtlas::GlyphAtlas(SystemFont& font) : font_(&font) {
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  texture_ = Texture2D::createWithPixels(width_, height_, pixels_, true);
}

const GlyphAtlas::Entry* GlyphAtlas::find(uint32_t codePoint) {
  if (const auto found = entries_.find(codePoint); found != entries_.end()) return &found->second;
  if (missing_.count(codePoint)) return nullptr;
  SystemFont::GlyphBitmap bitmap;
  Entry entry;
  if (!font_->renderGlyph(codePoint, bitmap) || !reserve(bitmap.width, bitmap.height, entry)) {
    // Failures are remembered too, so a glyph that cannot be drawn or placed is not rendered again
    // on each request.
    missing_.emplace(codePoint, true);
    return nullptr;
  }
  for (int row = 0; row < bitmap.height; ++row) {
    for (int column = 0; column < bitmap.width; ++column) {
      const uint8_t coverage = bitmap.coverage[static_cast<size_t>(row) * bitmap.width + column];
      uint8_t* pixel = &pixels_[(static_cast<size_t>(entry.y + row) * width_ + entry.x + column) * 4];
      // White premultiplied by its coverage has the same value in all four channels.
      pixel[0] = pixel[1] = pixel[2] = pixel[3] = coverage;
    }
  }
  dirty_ = true;
  // Pointers to unordered_map elements survive rehashing, so entries handed out earlier stay
  // valid.
  return &entries_.emplace(codePoint, entry).first->second;
}

bool GlyphAtlas::reserve(int width, int height, Entry& entry) {
  // A glyph that exceeds the largest side would fail after growing the atlas in vain, so it is
  // refused first.
  if (width + kPadding > kMaxSide || height + kPadding > kMaxSide) return false;
  while (true) {
    if (rowX_ + width + kPadding > width_) {
      rowX_ = rowStartX_;
      rowY_ += rowHeight_;
      rowHeight_ = 0;
    }
    if (rowY_ + height + kPadding <= height_ && rowX_ + width + kPadding <= width_) break;
    if (!grow()) {
      log(LogLevel::Error, "GlyphAtlas: the atlas of %g-unit glyphs is full", static_cast<double>(font_->getSize()));
      return false;
    }
  }
  entry = Entry{rowX_, rowY_, width, height};
  rowX_ += width + kPadding;
  rowHeight_ = std::max(rowHeight_, height + kPadding);
  return true;
}

bool GlyphAtlas::grow() {
  // Taller first, which keeps every placed glyph where it is; wider only restarts the rows' ends.
  if (height_ < kMaxSide) {
    height_ *= 2;
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 0);
  } else if (width_ < kMaxSide) {
    // The row stride changes, so rows are copied one by one; glyphs keep their pixel positions,
    // but texture coordinates divided by the old width no longer hold.
    const int newWidth = width_ * 2;
    std::vector<uint8_t> wider(static_cast<size_t>(newWidth) * height_ * 4, 0);
    for (int row = 0; row < height_; ++row) {
      std::copy_n(&pixels_[static_cast<size_t>(row) * width_ * 4], width_ * 4,
                  &wider[static_cast<size_t>(row) * newWidth * 4]);
    }
    pixels_.swap(wider);
    // Fill the new right half from the top.
    rowStartX_ = rowX_ = width_;
    rowY_ = 0;
    rowHeight_ = 0;
    width_ = newWidth;
  } else {
    return false;
  }
  dirty_ = true;
  return true;
}

void GlyphAtlas::upload() {
  if (!dirty_) return;
  texture_->updatePixels(width_, height_, pixels_, true);
  dirty_ = false;
}

}  // namespace engine
