/*
 * Turns a hash sign and six or eight hex digits into a straight-alpha Color.
 */
#include "tools/assetgen/Color.h"

#include <charconv>

namespace assetgen {

Color Color::parse(std::string_view text) {
  const Color fallback{1, 0, 1, 1};
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return fallback;
  unsigned value = 0;
  const char* first = text.data() + 1;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, value, 16);
  // from_chars stops at a bad digit without an error, so "#12345g" is caught only by end != last.
  if (error != std::errc() || end != last) return fallback;
  // Adds an opaque alpha byte: ff8000 becomes ff8000ff, and both lengths then unpack with the same
  // shifts.
  if (text.size() == 7) value = (value << 8) | 0xff;
  return {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
          (value & 0xff) / 255.0f};
}

}  // namespace assetgen
