#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SocialTokenClaims {
  std::string accountId;
  int64_t expiresAt = 0;  // Unix seconds
};

// The sandbox social account's access token, which the local server checks:
// "<payload>.<signature>", payload = base64url (no padding) of "<account id>:<expiry>", signature =
// base64url (no padding) of HMAC-SHA256(key, "<account id>:<expiry>").
class SandboxSocialToken {
 public:
  static std::string make(std::string_view accountId, int64_t expiresAt, std::string_view key);
  // The claims of a well-formed token with a true signature that has not expired at `now`.
  static std::optional<SocialTokenClaims> verify(std::string_view token, std::string_view key, int64_t now);

  static std::string base64UrlEncode(std::string_view bytes);
  static std::optional<std::string> base64UrlDecode(std::string_view text);
};

}  // namespace engine
