/*
 * Turns a connection's request target into a JoinAddress or refuses it whole. The path is split on
 * slashes and must give six parts, the first one empty, with strict checks on the game, the ids
 * and the ticket. The query is read loosely: unknown keys are skipped, and a missing name or
 * avatar stays empty.
 */
#include "server/tables/JoinAddress.h"

#include <charconv>
#include <vector>

#include "server/base/PercentDecoding.h"

namespace quorvin::server::tables {
namespace {

// A plus sign or a leading zero, as in 007, is refused, so a table or user id has one spelling.
// The largest int64_t has 19 digits; a 19-digit number above it comes back from from_chars as an
// error.
std::optional<int64_t> number(std::string_view text, int64_t low) {
  int64_t value = 0;
  if (text.empty() || text.size() > 19 || text[0] == '+' || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low) return std::nullopt;
  return value;
}

// The views point into text, which must outlive them. Empty parts are kept: "/a" gives "" and "a",
// and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool isTicket(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::optional<JoinAddress> JoinAddress::parse(std::string_view target) {
  if (target.size() > kMaxTargetBytes) return std::nullopt;
  const size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  const auto parts = split(path, '/');
  // "", "tables", game, table, ticket, user id
  if (parts.size() != 6 || !parts[0].empty() || parts[1] != "tables" || parts[2].empty() || parts[2].size() > 32) {
    return std::nullopt;
  }
  JoinAddress address;
  for (char c : parts[2]) {
    if (!(c >= 'a' && c <= 'z')) return std::nullopt;
  }
  address.game = std::string(parts[2]);
  auto table = number(parts[3], 1);
  auto user = number(parts[5], 1);
  if (!table || !user || !isTicket(parts[4])) return std::nullopt;
  address.tableId = *table;
  address.ticket = std::string(parts[4]);
  address.userId = *user;
  bool haveName = false;
  bool haveAvatar = false;
  for (std::string_view pair : split(query, '&')) {
    // An empty query or a doubled & gives empty pairs.
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    const std::string_view key = pair.substr(0, equals);
    auto value = percentDecode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    if (!value) return std::nullopt;
    // The first value of a repeated key wins. A later one is still decoded above, so a malformed
    // escape in it refuses the address.
    if (key == "name" && !haveName) {
      address.name = std::move(*value);
      haveName = true;
    } else if (key == "avatar" && !haveAvatar) {
      address.avatar = std::move(*value);
      haveAvatar = true;
    }
  }
  return address;
}

}  // namespace quorvin::server::tables
