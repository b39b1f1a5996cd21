/*
 * Turns UTF-8 text into lines and glyph quads. Layouter takes each paragraph between "\n" in two
 * passes: layoutParagraph() decodes it into items with pen positions, then breakLines() cuts those
 * items into line ranges. Only when all lines are known does place() compute the box, align each
 * line and emit the quads, because the box width may depend on the widest line and the vertical
 * positions on the line count. Items keep paragraph-relative pens; a line's startX brings them
 * back to zero.
 */
#include "engine/resources/TextLayout.h"

#include <algorithm>

#include "engine/resources/Font.h"

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xfffd;
constexpr uint32_t kSpace = ' ';

// A code point of the text with its pen positions, relative to its paragraph's start.
struct Item {
  uint32_t codePoint = 0;
  size_t begin = 0;
  size_t end = 0;
  // An item without a glyph takes no width and is not drawn, but its bytes still belong to its
  // line.
  bool hasGlyph = false;
  GlyphInfo glyph;
  float x = 0;      // pen where the glyph starts
  float right = 0;  // pen after its advance
};

struct LineRange {
  size_t first = 0;  // items
  size_t last = 0;   // one past
  float startX = 0;
  float width = 0;
  size_t begin = 0;  // bytes
  size_t end = 0;
};

class Layouter {
 public:
  // Only references and a view are kept, so font, text and options must outlive the Layouter.
  Layouter(const Font& font, std::string_view text, const TextLayoutOptions& options)
      : font_(font), text_(text), options_(options) {}

  void run(TextLayoutResult& result) {
    // Every item uses at least one byte, so this is an upper bound and items_ never reallocates.
    items_.reserve(text_.size());
    size_t position = 0;
    // "<=" gives a trailing "\n" its own empty last line: "a\n" yields two lines. Empty text
    // yields none.
    while (position <= text_.size() && !text_.empty()) {
      size_t paragraphEnd = text_.find('\n', position);
      if (paragraphEnd == std::string_view::npos) paragraphEnd = text_.size();
      layoutParagraph(position, paragraphEnd);
      position = paragraphEnd + 1;
    }
    place(result);
  }

 private:
  void layoutParagraph(size_t begin, size_t end) {
    const size_t first = items_.size();
    float pen = 0;
    uint32_t previous = 0;
    bool hasPrevious = false;
    // Cut at the paragraph's end but not at its start, so decoding stops there while positions
    // remain byte offsets into the whole text.
    const std::string_view paragraph = text_.substr(0, end);
    for (size_t position = begin; position < end;) {
      const size_t start = position;
      const uint32_t codePoint = TextLayout::nextCodePoint(paragraph, position);
      // Makes "\r\n" break like "\n", with no item for the "\r".
      if (codePoint == '\r') continue;
      Item& item = items_.emplace_back();  // filled in place: items are read back right away
      item.begin = start;
      item.end = position;
      item.codePoint = codePoint;
      item.hasGlyph = font_.getGlyph(item.codePoint, item.glyph);
      if (item.hasGlyph) {
        // Kerning joins neighbours that have glyphs; a code point without one between them does
        // not break the pair.
        if (hasPrevious) pen += font_.getKerning(previous, item.codePoint) + options_.additionalKerning;
        item.x = pen;
        pen += item.glyph.advance;
        previous = item.codePoint;
        hasPrevious = true;
      } else {
        item.x = pen;
      }
      item.right = pen;
    }
    breakLines(first, begin);
  }

  // Runs to the end of items_, so it must be called before the next paragraph's items are added.
  // An empty paragraph still gets one line.
  void breakLines(size_t first, size_t paragraphBegin) {
    const bool wraps = options_.width > 0;
    size_t lineFirst = first;
    size_t lastSpace = SIZE_MAX;  // first space of the latest run of spaces on the line
    for (size_t i = first; i < items_.size(); ++i) {
      const Item& item = items_[i];
      if (item.codePoint == kSpace) {
        if (i == first || items_[i - 1].codePoint != kSpace) lastSpace = i;
        continue;
      }
      // With a width of 50 and glyphs 10 wide, "aaa bbbb" overflows at the second "b" (60 > 50):
      // the line ends before the space with width 30 and the next starts at the first "b". It
      // loops because the rest may still be too wide. An item alone on its line stays there even
      // if wider than the box.
      while (wraps && i > lineFirst && items_[i].right - items_[lineFirst].x > options_.width) {
        size_t next = i;
        size_t lineLast = i;
        // A space run at the line's very start is no break point, as it would leave an empty line;
        // the cut then falls before item i.
        if (lastSpace != SIZE_MAX && lastSpace > lineFirst) {
          lineLast = lastSpace;
          next = lastSpace;
          while (next < i && items_[next].codePoint == kSpace) ++next;
        }
        addLine(lineFirst, lineLast, items_[lineLast - 1].right - items_[lineFirst].x, paragraphBegin);
        lineFirst = next;
        lastSpace = SIZE_MAX;
      }
    }
    // Spaces ending a wrapped paragraph hang past the box; without wrapping they count.
    size_t widthEnd = items_.size();
    while (wraps && widthEnd > lineFirst && items_[widthEnd - 1].codePoint == kSpace) --widthEnd;
    const float width = widthEnd > lineFirst ? items_[widthEnd - 1].right - items_[lineFirst].x : 0;
    // Trailing spaces stay in the line's byte range even where its width leaves them out.
    addLine(lineFirst, items_.size(), width, paragraphBegin);
  }

  void addLine(size_t first, size_t last, float width, size_t paragraphBegin) {
    LineRange line;
    line.first = first;
    line.last = last;
    line.startX = first < items_.size() ? items_[first].x : 0;
    // A strongly negative additional kerning could otherwise make the width negative.
    line.width = std::max(0.0f, width);
    line.begin = first < last ? items_[first].begin : paragraphBegin;
    line.end = first < last ? items_[last - 1].end : paragraphBegin;
    lines_.push_back(line);
  }

  void place(TextLayoutResult& result) {
    float widest = 0;
    for (const LineRange& line : lines_) widest = std::max(widest, line.width);
    const float boxWidth = options_.width > 0 ? options_.width : widest;
    const float lineHeight = font_.getLineHeight();
    const float boxHeight = lineHeight * static_cast<float>(lines_.size());
    const float alignment = options_.alignment == TextHAlignment::Left     ? 0.0f
                            : options_.alignment == TextHAlignment::Center ? 0.5f
                                                                           : 1.0f;
    result.contentSize = Size(boxWidth, boxHeight);
    result.lines.reserve(lines_.size());
    for (size_t index = 0; index < lines_.size(); ++index) {
      const LineRange& range = lines_[index];
      // In a box of 100, a line of 60 starts at 20 when centred and at 40 when aligned right.
      const float lineX = (boxWidth - range.width) * alignment;
      // y points up, so the first line's top is the box's top: three lines of height 10 have their
      // tops at 30, 20 and 10.
      const float lineTop = boxHeight - lineHeight * static_cast<float>(index);
      result.lines.push_back(TextLine{range.begin, range.end, range.width, lineX});
      for (size_t i = range.first; i < range.last; ++i) {
        const Item& item = items_[i];
        if (!item.hasGlyph || item.glyph.width <= 0 || item.glyph.height <= 0) continue;
        GlyphPlacement placement;
        placement.codePoint = item.codePoint;
        placement.line = static_cast<uint32_t>(index);
        placement.page = item.glyph.page;
        placement.textureX = item.glyph.textureX;
        placement.textureY = item.glyph.textureY;
        // The quad's origin is its bottom-left corner: a line top of 20, a yOffset of 4 and a
        // height of 11 put it at y = 5.
        placement.quad = Rect(lineX + item.x - range.startX + item.glyph.xOffset,
                              lineTop - item.glyph.yOffset - item.glyph.height, item.glyph.width, item.glyph.height);
        result.glyphs.push_back(placement);
      }
    }
  }

  const Font& font_;
  std::string_view text_;
  const TextLayoutOptions& options_;
  std::vector<Item> items_;
  std::vector<LineRange> lines_;
};

}  // namespace

TextLayoutResult TextLayout::layout(const Font& font, std::string_view text, const TextLayoutOptions& options) {
  TextLayoutResult result;
  layout(font, text, options, result);
  return result;
}

void TextLayout::layout(const Font& font, std::string_view text, const TextLayoutOptions& options,
                        TextLayoutResult& result) {
  // clear() keeps the vectors' capacity, which is what makes reusing a result cheap.
  result.glyphs.clear();
  result.lines.clear();
  result.contentSize = Size::ZERO;
  Layouter(font, text, options).run(result);
}

// `position` must be below text.size(). At least one byte is consumed per call, so decoding loops
// always end.
uint32_t TextLayout::nextCodePoint(std::string_view text, size_t& position) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(position++);
  if (lead < 0x80) return lead;
  size_t length = 0;
  uint32_t codePoint = 0;
  uint32_t minimum = 0;
  // `length` counts the continuation bytes still to come, and `minimum` is the smallest code point
  // that needs this form.
  if ((lead & 0xe0) == 0xc0) {
    length = 1, codePoint = lead & 0x1f, minimum = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 2, codePoint = lead & 0x0f, minimum = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 3, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  for (size_t i = 0; i < length; ++i) {
    // The offending byte is not consumed, so bytes E2 41 read as U+FFFD and then "A".
    if (position >= text.size() || (byte(position) & 0xc0) != 0x80) return kReplacement;
    // Each continuation byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    codePoint = codePoint << 6 | (byte(position++) & 0x3f);
  }
  // Refuses overlong forms, values past Unicode's end and surrogates, each as one replacement for
  // the whole sequence.
  if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return kReplacement;
  return codePoint;
}

}  // namespace engine
