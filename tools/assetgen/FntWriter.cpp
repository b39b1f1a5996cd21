/*
 * Turns an FntFont into the text form of a bitmap font. Header lines come first, then the glyphs
 * and the kerning pairs, each list opened by a line giving its length.
 */
#include "tools/assetgen/FntWriter.h"

#include <sstream>

namespace assetgen {

std::string FntWriter::render(const FntFont& font) {
  std::ostringstream out;
  out << "info face=\"" << font.face << "\" size=" << font.size
      << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n";
  out << "common lineHeight=" << font.lineHeight << " base=" << font.base << " scaleW=" << font.pageWidth
      << " scaleH=" << font.pageHeight << " pages=1 packed=0\n";
  out << "page id=0 file=\"" << font.pageFile << "\"\n";
  out << "chars count=" << font.glyphs.size() << "\n";
  for (const FntGlyph& g : font.glyphs) {
    // The cast prints the code point as a number, so 'A' becomes id=65. Since C++20 a narrow
    // stream has no usable operator for char32_t.
    out << "char id=" << uint32_t(g.id) << " x=" << g.x << " y=" << g.y << " width=" << g.width
        << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance
        << " page=0 chnl=15\n";
  }
  out << "kernings count=" << font.kernings.size() << "\n";
  for (const FntKerning& k : font.kernings) {
    out << "kerning first=" << uint32_t(k.first) << " second=" << uint32_t(k.second) << " amount=" << k.amount << "\n";
  }
  return out.str();
}

}  // namespace assetgen
