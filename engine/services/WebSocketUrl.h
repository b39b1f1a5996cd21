#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A ws:// or wss:// address taken apart for connecting. The address comes from the servers, so
// parse() accepts only what can go into a request line as it stands: no spaces, no control
// characters, no user information, a port from 1 to 65535, at most kMaxLength bytes.
struct WebSocketUrl {
  static constexpr size_t kMaxLength = 4096;

  bool secure = false;
  std::string host;  // without brackets for an IPv6 address
  unsigned short port = 0;
  std::string target;  // path and query, at least "/"

  static std::optional<WebSocketUrl> parse(std::string_view url);
  // The Host header: host, with brackets for IPv6, and the port when it is not the default.
  std::string hostHeader() const;
};

}  // namespace engine
