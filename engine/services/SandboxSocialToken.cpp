/*
 * Makes and checks signed access tokens of the form payload.signature, both parts in base64url
 * without padding. The payload is the account id, a colon and the expiry in Unix seconds, and the
 * signature is an HMAC-SHA256 over the payload before encoding. verify() reverses make() and reads
 * the claims only after the signature matches, so both need the same key.
 */
#include "engine/services/SandboxSocialToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>

namespace engine {
namespace {

constexpr size_t kMaxTokenLength = 4096;

std::string hmacSha256(std::string_view key, std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

std::string SandboxSocialToken::base64UrlEncode(std::string_view bytes) {
  // Every started group of three bytes takes four characters, plus one for the NUL that
  // EVP_EncodeBlock appends: a 32-byte digest needs 4 * 11 + 1 = 45, and 43 characters remain
  // without padding.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(length));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

std::optional<std::string> SandboxSocialToken::base64UrlDecode(std::string_view text) {
  // One leftover character holds only six bits, less than a byte, so no encoding has this length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string padded(text);
  for (char& c : padded) {
    // Only the URL-safe alphabet without padding is accepted, so the standard spelling of the same
    // bytes fails.
    if (c == '+' || c == '/' || c == '=') return std::nullopt;
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  // A length of 43 needs one '='; the outer modulo turns 4 into 0 when the length is already a
  // multiple of four.
  const size_t padding = (4 - padded.size() % 4) % 4;
  padded.append(padding, '=');
  std::string out(padded.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(static_cast<size_t>(length) - padding);
  return out;
}

std::string SandboxSocialToken::make(std::string_view accountId, int64_t expiresAt, std::string_view key) {
  const std::string payload = std::string(accountId) + ":" + std::to_string(expiresAt);
  return base64UrlEncode(payload) + "." + base64UrlEncode(hmacSha256(key, payload));
}

std::optional<SocialTokenClaims> SandboxSocialToken::verify(std::string_view token, std::string_view key, int64_t now) {
  if (token.size() > kMaxTokenLength) return std::nullopt;
  const size_t dot = token.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto payload = base64UrlDecode(token.substr(0, dot));
  const auto signature = base64UrlDecode(token.substr(dot + 1));
  if (!payload || !signature) return std::nullopt;
  const std::string expected = hmacSha256(key, *payload);
  // CRYPTO_memcmp takes the same time wherever the bytes differ, but it needs equal lengths, so
  // the sizes are compared first.
  if (signature->size() != expected.size() || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    return std::nullopt;
  }
  // Searching from the right lets the account id contain colons: "a:b:1000" gives the id "a:b" and
  // the expiry 1000. An empty id is refused.
  const size_t colon = payload->rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  SocialTokenClaims claims;
  const char* first = payload->data() + colon + 1;
  const char* last = payload->data() + payload->size();
  const auto [end, error] = std::from_chars(first, last, claims.expiresAt);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  // The expiry second itself no longer counts as valid: a token for 1000 passes at 999 and fails
  // at 1000.
  if (claims.expiresAt <= now) return std::nullopt;
  claims.accountId = payload->substr(0, colon);
  return claims;
}

}  // namespace engine
