#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Thin wrappers over OpenSSL for the account secrets, device ids and the social token.
namespace quorvin::server::crypto {

// `bytes` bytes from OpenSSL's cryptographic generator, as lower-case hex; nullopt if it fails.
std::optional<std::string> randomHex(size_t bytes);

// Raw 32-byte digests.
std::string sha256(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);

// Equality that takes the same time wherever the inputs differ (lengths are not secret).
bool constantTimeEqual(std::string_view a, std::string_view b);

// base64url without padding (RFC 4648 section 5). decode rejects padding and foreign characters.
std::string base64UrlEncode(std::string_view data);
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace quorvin::server::crypto
