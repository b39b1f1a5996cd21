#include "server/tables/PlayerText.h"

#include <algorithm>

namespace quorvin::server::tables {

std::string cleanPlayerText(std::string_view text, size_t maxBytes) {
  std::string clean;
  clean.reserve(std::min(text.size(), maxBytes));
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) continue;
    clean.push_back(c);
  }
  if (clean.size() <= maxBytes) return clean;
  size_t cut = maxBytes;
  // Back up over continuation bytes to the start of the sequence that would be cut.
  while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
  clean.resize(cut);
  return clean;
}

}  // namespace quorvin::server::tables
