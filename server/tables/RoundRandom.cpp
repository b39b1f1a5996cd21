/*
 * Expands one seed into a repeatable stream of 64-bit numbers and maps them to ranges. next serves
 * numbers from buffered_ and calls refill when they are used up, while below takes from next and
 * logs its result in draws_. The order of calls is part of the result: an extra draw shifts those
 * after it.
 */
#include "server/tables/RoundRandom.h"

#include "server/base/Crypto.h"

#include <openssl/rand.h>

namespace quorvin::server::tables {
namespace {

std::string toHex(const uint8_t* bytes, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return hex;
}

}  // namespace

std::optional<RoundRandom> RoundRandom::fresh() {
  Seed seed;
  if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1) return std::nullopt;
  return RoundRandom(seed);
}

RoundRandom::RoundRandom(const Seed& seed) : seed_(seed) {
  const std::string digest = crypto::sha256(std::string_view(reinterpret_cast<const char*>(seed_.data()), seed_.size()));
  id_ = toHex(reinterpret_cast<const uint8_t*>(digest.data()), digest.size());
}

std::string RoundRandom::seedHex() const {
  return toHex(seed_.data(), seed_.size());
}

void RoundRandom::refill() {
  std::string input(reinterpret_cast<const char*>(seed_.data()), seed_.size());
  for (int shift = 56; shift >= 0; shift -= 8) input.push_back(static_cast<char>((block_ >> shift) & 0xFF));
  ++block_;
  const std::string digest = crypto::sha256(input);
  for (size_t word = 0; word < 4; ++word) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value = (value << 8) | static_cast<uint8_t>(digest[word * 8 + i]);
    buffered_[word] = value;
  }
  used_ = 0;
}

uint64_t RoundRandom::next() {
  // used_ starts at 4, so the first call fills the buffer.
  if (used_ == buffered_.size()) refill();
  return buffered_[used_++];
}

uint64_t RoundRandom::below(uint64_t n) {
  if (n == 0) return 0;
  // 2^64 mod n, computed without 128-bit arithmetic: (2^64 - n) mod n.
  const uint64_t excess = (0 - n) % n;
  // For n = 10 the excess is 6, so the top 6 of the 2^64 values are drawn again. For n = 8 it is 0
  // and limit wraps to 0, which is why the loop tests excess first.
  const uint64_t limit = 0 - excess;  // numbers at or above it would favour the low results
  uint64_t value = next();
  while (excess != 0 && value >= limit) value = next();
  const uint64_t result = value % n;
  draws_.emplace_back(n, result);
  return result;
}

}  // namespace quorvin::server::tables
