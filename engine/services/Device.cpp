/*
 * Checks that an address starts with a well-formed scheme, holds no control characters and has
 * something after the colon.
 */
#include "engine/services/Device.h"

namespace engine {

bool Device::isOpenableUrl(const std::string& url) {
  const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !isAlpha(url[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (const char c : url) {
    // The cast lets UTF-8 bytes pass, which are negative where char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return colon + 1 < url.size();
}

}  // namespace engine
