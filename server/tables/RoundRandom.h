#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::server::tables {

// A round's chance, from a seed of 32 bytes that the OS's generator gave before the round. The
// round id is the hex SHA-256 of the seed and is shown during the round; the seed is revealed
// after it, so anyone can recompute every draw and check that the deal was fixed before the first
// card. The stream is simple enough to recompute anywhere (scripts/verify-round does it):
//   block k = SHA-256(seed || k as 8 bytes big-endian), k = 0, 1, ...; each block gives four
//   64-bit numbers, big-endian, in order;
//   below(n) takes numbers until one is under 2^64 - (2^64 mod n) and answers it mod n;
//   shuffle(v) is Fisher-Yates from the back: for i = size-1 .. 1, swap v[i] and v[below(i+1)].
class RoundRandom {
 public:
  using Seed = std::array<uint8_t, 32>;

  // A fresh seed from the OS's generator; nullopt when it fails.
  static std::optional<RoundRandom> fresh();
  explicit RoundRandom(const Seed& seed);

  const Seed& seed() const { return seed_; }
  std::string seedHex() const;
  // The hex SHA-256 of the seed: the round id.
  const std::string& id() const { return id_; }

  uint64_t next();
  // Uniform in [0, n); n must be at least 1.
  uint64_t below(uint64_t n);
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
  }

  // Every below(n) so far as (n, result), in order: the draws a verifier recomputes.
  const std::vector<std::pair<uint64_t, uint64_t>>& draws() const { return draws_; }

 private:
  void refill();

  Seed seed_;
  std::string id_;
  uint64_t block_ = 0;
  std::array<uint64_t, 4> buffered_{};
  size_t used_ = 4;
  std::vector<std::pair<uint64_t, uint64_t>> draws_;
};

}  // namespace quorvin::server::tables
