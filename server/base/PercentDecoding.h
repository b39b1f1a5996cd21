#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvin::server {

// "%XX" escapes (either case) decoded; every other character, "+" included, kept as it is. Nothing
// for a "%" not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace quorvin::server
