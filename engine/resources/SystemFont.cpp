/*
 * Opens a typeface with FreeType at one size and answers metrics, kerning and glyph bitmaps from
 * it. create() maps a font name to a packaged file and hands it to createWithFile(), which does
 * the setup. getGlyph() remembers metrics and misses per code point, while renderGlyph() renders
 * afresh on each call. Both load glyphs with the same flags, so that the measured and the drawn
 * picture agree. They also share the face's single glyph slot, which each load overwrites.
 */
#include "engine/resources/SystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace engine {
namespace {

constexpr float kMaxSize = 512;

// The one FreeType library of the process, made on first use.
FT_Library library() {
  // A failed start leaves the handle null for the rest of the process, since the static is
  // constructed once. FT_Done_FreeType also frees the faces of the library, so no Face may be
  // destroyed after it.
  struct Library {
    FT_Library handle = nullptr;
    Library() {
      if (FT_Init_FreeType(&handle) != 0) {
        log(LogLevel::Error, "SystemFont: FreeType does not start");
        handle = nullptr;
      }
    }
    ~Library() {
      if (handle) FT_Done_FreeType(handle);
    }
  };
  static Library instance;
  return instance.handle;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// FreeType's 26.6 fixed point counts 64ths: 832 becomes 13.0.
float fromFixed(FT_Pos value) {
  return static_cast<float>(value) / 64.0f;
}

}  // namespace

struct SystemFont::Face {
  FT_Face handle = nullptr;
  ~Face() {
    if (handle) FT_Done_Face(handle);
  }
};

// Defined here because unique_ptr needs the complete Face to delete it, and the header only
// declares that type.
SystemFont::~SystemFont() = default;

std::string SystemFont::fontFileForName(const std::string& name) {
  if (name == "Helvetica-Bold") return "fonts/system/DejaVuSans-Bold.ttf";
  if (name == "Arial") return "fonts/system/LiberationSans-Regular.ttf";
  if (name == "Cooper Black") return "fonts/system/DejaVuSerif-Bold.ttf";
  return "fonts/system/DejaVuSans.ttf";
}

SystemFont* SystemFont::create(const std::string& name, float size) {
  const std::string file = fontFileForName(name);
  const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  if (path.empty()) {
    log(LogLevel::Error, "SystemFont: the package has no typeface %s for \"%s\"", file.c_str(), name.c_str());
    return nullptr;
  }
  return createWithFile(path, size);
}

SystemFont* SystemFont::createWithFile(const std::string& fontFile, float size) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(size > 0 && size <= kMaxSize)) {
    log(LogLevel::Error, "SystemFont: size %g is outside (0, %g]", static_cast<double>(size),
        static_cast<double>(kMaxSize));
    return nullptr;
  }
  FT_Library freetype = library();
  if (!freetype) return nullptr;
  auto face = std::make_unique<Face>();
  if (FT_New_Face(freetype, fontFile.c_str(), 0, &face->handle) != 0) {
    // Keeps ~Face() from closing a face that never opened.
    face->handle = nullptr;
    log(LogLevel::Error, "SystemFont: the typeface \"%s\" does not open", fontFile.c_str());
    return nullptr;
  }
  // At 72 dpi one point is one pixel, so the size is the em height in pixels; 12.5 is passed as
  // 800 64ths. The width of 0 means the same as the height.
  if (FT_Set_Char_Size(face->handle, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
    log(LogLevel::Error, "SystemFont: \"%s\" has no size %g", fontFile.c_str(), static_cast<double>(size));
    return nullptr;
  }
  auto* font = new SystemFont();
  const FT_Size_Metrics& metrics = face->handle->size->metrics;
  font->size_ = size;
  // Each metric is rounded by itself, so the line height need not equal ascender minus descender.
  font->ascender_ = std::round(fromFixed(metrics.ascender));
  font->descender_ = std::round(fromFixed(metrics.descender));
  font->lineHeight_ = std::round(fromFixed(metrics.height));
  font->hasKerning_ = FT_HAS_KERNING(face->handle);
  font->face_ = std::move(face);
  font->autorelease();
  return font;
}

bool SystemFont::getGlyph(uint32_t codePoint, GlyphInfo& glyph) const {
  if (const auto found = glyphs_.find(codePoint); found != glyphs_.end()) {
    glyph = found->second;
    return true;
  }
  // A code point that failed once is not tried again for the life of this font; `glyph` is left as
  // it was.
  if (missing_.count(codePoint)) return false;
  FT_Face face = face_->handle;
  // Index 0 is the typeface's "missing glyph" picture, which counts here as having no glyph.
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  // The metrics are those of the rendered bitmap, so that layout and atlas agree to the pixel.
  if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags | FT_LOAD_RENDER) != 0) {
    missing_.insert(codePoint);
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  GlyphInfo info;
  info.advance = std::round(fromFixed(slot->advance.x));
  info.xOffset = static_cast<float>(slot->bitmap_left);
  // Distance from the line's top down to the bitmap's top: with an ascender of 15 and a bitmap_top
  // of 11 it is 4.
  info.yOffset = ascender_ - static_cast<float>(slot->bitmap_top);
  info.width = static_cast<float>(slot->bitmap.width);
  info.height = static_cast<float>(slot->bitmap.rows);
  glyphs_.emplace(codePoint, info);
  glyph = info;
  return true;
}

float SystemFont::getKerning(uint32_t first, uint32_t second) const {
  if (!hasKerning_) return 0;
  FT_Face face = face_->handle;
  FT_Vector delta{};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_DEFAULT,
                     &delta) != 0) {
    return 0;
  }
  return std::round(fromFixed(delta.x));
}

bool SystemFont::renderGlyph(uint32_t codePoint, GlyphBitmap& bitmap) const {
  // Reset first, so a failed call leaves an empty bitmap and not the previous glyph.
  bitmap = GlyphBitmap();
  FT_Face face = face_->handle;
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags | FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& source = slot->bitmap;
  // The copy below relies on one byte per pixel, which only the gray mode gives.
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  bitmap.width = static_cast<int>(source.width);
  bitmap.height = static_cast<int>(source.rows);
  bitmap.left = slot->bitmap_left;
  bitmap.top = slot->bitmap_top;
  bitmap.coverage.resize(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
  for (int row = 0; row < bitmap.height; ++row) {
    // Rows may be padded, so they are copied one by one into a tight buffer. A negative pitch
    // means the bottom row comes first in memory: with 3 rows and pitch -4, row 0 is read at
    // buffer + 8.
    const unsigned char* line = source.pitch >= 0 ? source.buffer + row * source.pitch
                                                  : source.buffer + (bitmap.height - 1 - row) * -source.pitch;
    std::memcpy(bitmap.coverage.data() + static_cast<size_t>(row) * bitmap.width, line, source.width);
  }
  return true;
}

}  // namespace engine
