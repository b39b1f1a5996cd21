#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/resources/SystemFont.h"
#include "engine/resources/Texture2D.h"

namespace engine {

// The glyph pictures of one system font, packed in rows into one texture (white, the coverage as
// alpha, premultiplied) that labels of that font share. The texture grows (and its pixel version
// changes) when new glyphs no longer fit, up to 2048 × 2048. Main thread.
class GlyphAtlas {
 public:
  struct Entry {
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the texture's top-left corner
  };

  static GlyphAtlas& forFont(SystemFont& font);
  explicit GlyphAtlas(SystemFont& font);

  // The glyph's place, rendering it on first use; null when the font cannot draw it or the atlas is
  // full. Call upload() once the glyphs a label needs were asked for.
  const Entry* find(uint32_t codePoint);
  void upload();
  Texture2D* getTexture() const { return texture_.get(); }

 private:
  bool reserve(int width, int height, Entry& entry);
  bool grow();

  RefPtr<SystemFont> font_;
  RefPtr<Texture2D> texture_;
  std::vector<uint8_t> pixels_;
  int width_ = 256;
  int height_ = 256;
  int rowStartX_ = 0, rowX_ = 0, rowY_ = 0, rowHeight_ = 0;
  bool dirty_ = false;
  std::unordered_map<uint32_t, Entry> entries_;
  std::unordered_map<uint32_t, bool> missing_;
};

}  // namespace engine
