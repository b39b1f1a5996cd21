#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Size.h"

namespace engine {

class Font;

enum class TextHAlignment { Left, Center, Right };

struct TextLayoutOptions {
  // Above 0: the text has this fixed width; lines wrap between words to fit it (a word longer
  // than a line is cut between letters) and align within it. At 0 lines only break at "\n" and
  // align within the widest line.
  float width = 0;
  TextHAlignment alignment = TextHAlignment::Left;
  float additionalKerning = 0;  // added between neighbouring glyphs of a line
};

// One drawn glyph: its quad in the text's own space (y up, origin at the bottom-left corner of the
// content box) and, for bitmap fonts, where its picture lies in its page.
struct GlyphPlacement {
  uint32_t codePoint = 0;
  uint32_t line = 0;
  int page = -1;
  int textureX = 0;  // top-left corner in the page, pixels
  int textureY = 0;
  Rect quad;
};

// One line: the bytes of the text it shows (spaces at a wrap point belong to no line), its width
// and its distance from the content box's left edge.
struct TextLine {
  size_t begin = 0;
  size_t end = 0;
  float width = 0;
  float x = 0;
};

struct TextLayoutResult {
  std::vector<GlyphPlacement> glyphs;  // glyphs with an empty picture (spaces) are left out
  std::vector<TextLine> lines;
  // Width: the fixed width, or the widest line. Height: lines × the font's line height.
  Size contentSize;
};

// The layout both label kinds share: a pure function of font, UTF-8 text and options. Pens
// advance by each glyph's advance plus the kerning of the pair plus the additional kerning; code
// points the font lacks are skipped, malformed UTF-8 reads as U+FFFD.
class TextLayout {
 public:
  static TextLayoutResult layout(const Font& font, std::string_view text, const TextLayoutOptions& options = {});
  // The same into `result`, reusing its storage.
  static void layout(const Font& font, std::string_view text, const TextLayoutOptions& options,
                     TextLayoutResult& result);

  // Decodes one code point starting at `position` and moves past it.
  static uint32_t nextCodePoint(std::string_view text, size_t& position);
};

}  // namespace engine
