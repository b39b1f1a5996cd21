/*
 * Rasterises a typeface's glyphs, packs them into one page and records where each landed. Bitmaps,
 * ids and rectangles sit in parallel vectors, so an index means the same glyph from rendering to
 * drawing. The font and page in the result are replaced only once packing has succeeded.
 */
#include "tools/assetgen/FontBaker.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/Typeface.h"

namespace assetgen {

bool FontBaker::bake(const Style& style, const std::string& pageFile, BakedFont& out) {
  const std::unique_ptr<Typeface> typeface = Typeface::open(style.face, style.size);
  if (!typeface) return false;
  std::u32string codepoints;
  for (char32_t c = 32; c < 127; ++c) codepoints.push_back(c);
  codepoints += style.extra;

  // The shadow is shifted by whole pixels, so 1.5 becomes 2, and each cell grows by that much to
  // hold it.
  const int pad = int(std::ceil(style.shadow));
  std::vector<GlyphBitmap> glyphs;
  std::vector<char32_t> ids;
  std::vector<PackedRect> sizes;
  for (char32_t c : codepoints) {
    GlyphBitmap glyph;
    if (!typeface->hasGlyph(c) || !typeface->renderGlyph(c, glyph)) {
      out.missing.push_back(c);
      continue;
    }
    ids.push_back(c);
    sizes.push_back({0, 0, std::max(glyph.width + pad, 1), std::max(glyph.height + pad, 1)});
    glyphs.push_back(std::move(glyph));
  }
  AtlasLayout layout;
  if (!AtlasPacker(2048, 2).pack(sizes, layout)) {
    engine::log(engine::LogLevel::Error, "glyphs of %s at %d do not fit one page", style.face.c_str(), style.size);
    return false;
  }
  const int ascender = typeface->ascender();
  out.page = std::make_unique<Canvas>(layout.width + 2, layout.height + 2);
  out.font = {};
  out.font.face = typeface->familyName();
  out.font.size = style.size;
  out.font.lineHeight = typeface->lineHeight();
  out.font.base = ascender;
  out.font.pageWidth = out.page->width();
  out.font.pageHeight = out.page->height();
  out.font.pageFile = pageFile;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphBitmap& g = glyphs[i];
    const PackedRect& r = layout.rects[i];
    const float top = float(r.y), bottom = float(r.y + g.height);
    // The shadow goes down first so that the glyph covers it.
    if (pad > 0) {
      out.page->blendMask(g.coverage.data(), g.width, g.height, g.width, r.x + pad, r.y + pad,
                          Paint(kBlack.withAlpha(0.7f)));
    }
    out.page->blendMask(g.coverage.data(), g.width, g.height, g.width, r.x, r.y,
                        Paint::vertical(top, bottom, style.top, style.bottom));
    // The y offset counts down from the line's top: ascender 20 and glyph top 15 give 5.
    out.font.glyphs.push_back({ids[i], r.x, r.y, r.width, r.height, g.left, ascender - g.top, g.advance});
  }
  // Order matters in kerning, so both "AV" and "VA" are asked for; 95 glyphs make 9025 lookups.
  for (char32_t left : ids) {
    for (char32_t right : ids) {
      const int amount = typeface->kerning(left, right);
      if (amount != 0) out.font.kernings.push_back({left, right, amount});
    }
  }
  return true;
}

}  // namespace assetgen
