#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvin::server::tables {

// Text a player sends that others will see (chat lines, names): control characters removed, at
// most maxBytes bytes, never cut inside a UTF-8 sequence.
std::string cleanPlayerText(std::string_view text, size_t maxBytes);

}  // namespace quorvin::server::tables
