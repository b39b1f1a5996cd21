/*
 * Finds installed fonts by name, opens them through FreeType at one pixel size, and measures and
 * draws UTF-8 text with them. Text is decoded to code points, and a pen then moves along the
 * baseline by kerning and advance, blending each glyph's coverage onto the canvas. Measuring and
 * drawing must move the pen by the same rules, because centred text is placed by its measured
 * width. The calls that load glyphs share the face's single glyph slot, so each load replaces the
 * glyph before it.
 */
#include "tools/assetgen/Typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/base/Log.h"

namespace assetgen {

struct Typeface::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // A face belongs to its library and has to be released before it. The null checks let a
  // half-finished open clean up through the same path.
  ~Handles() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// The folders are tried in order and the first match wins, so "DejaVuSans-Bold" is found in the
// dejavu folder if it is installed there.
std::string typefacePath(std::string_view name) {
  static const char* const folders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/liberation2/",
                                        "/usr/share/fonts/truetype/liberation/"};
  for (const char* folder : folders) {
    std::string path = std::string(folder) + std::string(name) + ".ttf";
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow, and the mask on the next line keeps its payload
    // bits. For C3 A9 one byte follows: C3 gives 3, shifted left by six it is C0, and joined with
    // the low six bits of A9 it becomes E9.
    const int extra = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
    char32_t value = extra == 0 ? c : c & (0x3f >> extra);
    if (i + extra >= utf8.size() && extra > 0) break;  // truncated sequence
    for (int k = 1; k <= extra; ++k) value = (value << 6) | (utf8[i + k] & 0x3f);
    out.push_back(value);
    i += extra + 1;
  }
  return out;
}

std::unique_ptr<Typeface> Typeface::open(std::string_view name, int pixelSize) {
  const std::string path = typefacePath(name);
  if (path.empty()) {
    engine::log(engine::LogLevel::Error, "no typeface named %.*s", int(name.size()), name.data());
    return nullptr;
  }
  auto handles = std::make_unique<Handles>();
  // The steps run in this order and stop at the first failure, and handles then releases whatever
  // was opened. A width of 0 tells FreeType to use the height for both. Sizes below 1 are raised
  // to 1.
  if (FT_Init_FreeType(&handles->library) != 0 || FT_New_Face(handles->library, path.c_str(), 0, &handles->face) != 0 ||
      FT_Set_Pixel_Sizes(handles->face, 0, FT_UInt(std::max(pixelSize, 1))) != 0) {
    engine::log(engine::LogLevel::Error, "cannot open typeface %s", path.c_str());
    return nullptr;
  }
  return std::unique_ptr<Typeface>(new Typeface(std::move(handles), pixelSize));
}

Typeface::Typeface(std::unique_ptr<Handles> handles, int pixelSize)
    : handles_(std::move(handles)), pixelSize_(pixelSize) {}
// Defined here and not in the header because destroying handles_ needs the complete Handles type.
Typeface::~Typeface() = default;

bool Typeface::hasGlyph(char32_t codepoint) const {
  // FreeType returns index 0 for a character the font doesn't map.
  return FT_Get_Char_Index(handles_->face, codepoint) != 0;
}

// Copies the glyph out of the face's slot, so the result outlives the next load. A space succeeds
// with an empty bitmap and still has an advance. When loading fails, out keeps its old contents.
bool Typeface::renderGlyph(char32_t codepoint, GlyphBitmap& out) const {
  FT_Face face = handles_->face;
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  out.width = int(bitmap.width);
  out.height = int(bitmap.rows);
  out.left = face->glyph->bitmap_left;
  out.top = face->glyph->bitmap_top;
  // FreeType counts advances in 64ths of a pixel, so 640 becomes 10.
  out.advance = int(face->glyph->advance.x >> 6);
  out.coverage.assign(size_t(out.width) * out.height, 0);
  for (int row = 0; row < out.height; ++row) {
    // Rows are copied one by one because a FreeType row may be longer in memory than the glyph is
    // wide, while coverage is packed without gaps.
    std::copy_n(bitmap.buffer + row * bitmap.pitch, out.width, out.coverage.begin() + size_t(row) * out.width);
  }
  return true;
}

int Typeface::kerning(char32_t left, char32_t right) const {
  FT_Face face = handles_->face;
  if (!FT_HAS_KERNING(face)) return 0;
  FT_Vector delta{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta);
  return int(delta.x >> 6);
}

int Typeface::ascender() const {
  return int(handles_->face->size->metrics.ascender >> 6);
}
int Typeface::lineHeight() const {
  return int(handles_->face->size->metrics.height >> 6);
}
std::string Typeface::familyName() const {
  const FT_Face face = handles_->face;
  std::string name = face->family_name ? face->family_name : "Unknown";
  // "Book" is the plain style of the DejaVu fonts and adds nothing to the name, while a style such
  // as "Bold" is appended.
  if (face->style_name && std::string_view(face->style_name) != "Book") name += std::string(" ") + face->style_name;
  return name;
}

float Typeface::measure(std::string_view utf8) const {
  float width = 0;
  char32_t previous = 0;
  for (char32_t c : decodeUtf8(utf8)) {
    if (previous) width += float(kerning(previous, c));
    // Loads without rendering, since only the advance is needed. A character that fails to load
    // adds no width, just as draw doesn't move its pen for one.
    if (FT_Load_Char(handles_->face, c, FT_LOAD_DEFAULT) == 0) width += float(handles_->face->glyph->advance.x >> 6);
    previous = c;
  }
  return width;
}

void Typeface::draw(Canvas& canvas, std::string_view utf8, float x, float baseline, const Paint& paint) const {
  GlyphBitmap glyph;
  float pen = x;
  char32_t previous = 0;
  for (char32_t c : decodeUtf8(utf8)) {
    if (previous) pen += float(kerning(previous, c));
    if (renderGlyph(c, glyph)) {
      // The pen stays fractional and is rounded anew for each glyph, so rounding errors don't add
      // up. FreeType's top counts upwards and canvas rows count downwards, hence the subtraction:
      // baseline 40 and top 12 put the first row at 28.
      canvas.blendMask(glyph.coverage.data(), glyph.width, glyph.height, glyph.width,
                       int(std::lround(pen)) + glyph.left, int(std::lround(baseline)) - glyph.top, paint);
      pen += float(glyph.advance);
    }
    previous = c;
  }
}

void drawTextCentred(Canvas& canvas, std::string_view utf8, std::string_view face, float cx, float cy, float maxWidth,
                     float maxHeight, const Paint& paint, const Color* shadow) {
  int size = std::max(6, int(maxHeight * 0.8f));
  std::unique_ptr<Typeface> typeface;
  // Tries sizes from large to small in steps of about a twelfth, so 48 is followed by 44 and 41.
  // If even the smallest size tried is too wide, that one is used and the text overruns maxWidth.
  for (; size >= 6; size -= std::max(1, size / 12)) {
    typeface = Typeface::open(face, size);
    if (!typeface) return;
    if (typeface->measure(utf8) <= maxWidth) break;
  }
  if (!typeface) return;
  const float width = typeface->measure(utf8);
  // Capital height is about 0.72 of the pixel size for these faces: centre the caps on cy.
  const float baseline = cy + typeface->pixelSize() * 0.36f;
  const float x = cx - width / 2;
  if (shadow) {
    const float offset = std::max(1.0f, typeface->pixelSize() / 18.0f);
    typeface->draw(canvas, utf8, x + offset * 0.5f, baseline + offset, Paint(*shadow));
  }
  typeface->draw(canvas, utf8, x, baseline, paint);
}

}  // namespace assetgen
