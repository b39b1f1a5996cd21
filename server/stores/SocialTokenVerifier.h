#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvin::server {

// Checks the sandbox social token of the desktop social-login plugin:
//   base64url(<social id>:<expiry>) "." base64url(HMAC-SHA256(key, "<social id>:<expiry>"))
// both without padding. A token is good while now < expiry.
class SocialTokenVerifier {
 public:
  explicit SocialTokenVerifier(std::string key) : key_(std::move(key)) {}

  // The social account id the token vouches for, or nullopt for a forged, malformed or expired one.
  std::optional<std::string> verify(std::string_view token, int64_t nowSeconds) const;

  // The token the plugin would issue; tests use it.
  std::string issue(std::string_view socialId, int64_t expirySeconds) const;

 private:
  std::string key_;
};

}  // namespace quorvin::server
