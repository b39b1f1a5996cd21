/*
 * Verifies and issues signed tokens that carry a social id and an expiry time. The signature
 * covers the decoded payload, not its base64 text, and it is compared before the payload is
 * parsed. Both directions share the key and the payload layout, so a change to one needs the same
 * change in the other.
 */
#include "server/stores/SocialTokenVerifier.h"

#include "server/base/Crypto.h"

#include <charconv>

namespace quorvin::server {

std::optional<std::string> SocialTokenVerifier::verify(std::string_view token, int64_t nowSeconds) const {
  constexpr size_t kMaxToken = 1024;
  if (token.size() > kMaxToken) return std::nullopt;
  size_t dot = token.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  auto payload = crypto::base64UrlDecode(token.substr(0, dot));
  auto signature = crypto::base64UrlDecode(token.substr(dot + 1));
  if (!payload || !signature) return std::nullopt;
  if (!crypto::constantTimeEqual(*signature, crypto::hmacSha256(key_, *payload))) return std::nullopt;

  // The last colon splits the payload, so an id may contain colons itself: "a:b:170" gives id
  // "a:b" and expiry 170.
  size_t colon = payload->rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  int64_t expiry = 0;
  const char* begin = payload->data() + colon + 1;
  const char* end = payload->data() + payload->size();
  auto [rest, error] = std::from_chars(begin, end, expiry);
  // The whole remainder must be a number: "170x" and an empty expiry are both refused.
  if (error != std::errc() || rest != end || begin == end) return std::nullopt;
  if (nowSeconds >= expiry) return std::nullopt;
  return payload->substr(0, colon);
}

std::string SocialTokenVerifier::issue(std::string_view socialId, int64_t expirySeconds) const {
  std::string payload = std::string(socialId) + ":" + std::to_string(expirySeconds);
  return crypto::base64UrlEncode(payload) + "." + crypto::base64UrlEncode(crypto::hmacSha256(key_, payload));
}

}  // namespace quorvin::server
