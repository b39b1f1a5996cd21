// The table addresses come from the lobby server: any bytes must parse or be refused, and what
// parses must hold only what a request line and a Host header can carry.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/services/WebSocketUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto url = engine::WebSocketUrl::parse(input);
  if (!url) return 0;
  if (url->host.empty() || url->port == 0 || url->target.empty() || url->target.front() != '/') std::abort();
  for (const std::string_view part : {std::string_view(url->target), std::string_view(url->host)})
    for (const char c : part)
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) std::abort();
  if (url->hostHeader().empty()) std::abort();
  return 0;
}
