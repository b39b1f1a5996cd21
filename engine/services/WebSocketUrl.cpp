#include "engine/services/WebSocketUrl.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char actual) {
           return std::tolower(static_cast<unsigned char>(actual)) == expected;
         });
}

bool isPrintable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // refused.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
  });
}

std::optional<unsigned short> parsePort(std::string_view digits) {
  // Five digits keep the value at 99999 or less, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<unsigned short>(value);
}

bool isHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

bool isIpv6Literal(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
  });
}

}  // namespace

std::optional<WebSocketUrl> WebSocketUrl::parse(std::string_view url) {
  if (url.size() > kMaxLength || !isPrintable(url)) return std::nullopt;
  WebSocketUrl parsed;
  if (startsWithNoCase(url, "wss://")) {
    parsed.secure = true;
    url.remove_prefix(6);
  } else if (startsWithNoCase(url, "ws://")) {
    url.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  // The fragment goes first, so that a '/' or '?' inside it is not taken for the start of the
  // target.
  url = url.substr(0, url.find('#'));
  // npos is the largest size_t, so min() picks whichever mark comes first: "h?a/b" is cut at '?'.
  const size_t authorityEnd = std::min(url.find('/'), url.find('?'));
  std::string_view authority = url.substr(0, authorityEnd);
  const std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view{} : url.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host;
  std::string_view port;
  // Brackets keep the address's own colons apart from the port's: "[::1]:8080" gives host "::1"
  // and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
    if (!isIpv6Literal(host)) return std::nullopt;
  } else {
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    if (!isHostName(host)) return std::nullopt;
  }
  // Reached for "host" and for "host:" alike.
  if (port.empty()) {
    parsed.port = parsed.secure ? 443 : 80;
  } else if (const auto number = parsePort(port)) {
    parsed.port = *number;
  } else {
    return std::nullopt;
  }
  parsed.host = std::string(host);
  // A request line needs a leading slash, so "?a=1" becomes "/?a=1".
  parsed.target = rest.empty() ? "/" : (rest.front() == '?' ? "/" + std::string(rest) : std::string(rest));
  return parsed;
}

std::string WebSocketUrl::hostHeader() const {
  std::string header = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != (secure ? 443 : 80)) header += ":" + std::to_string(port);
  return header;
}

}  // namespace engine
