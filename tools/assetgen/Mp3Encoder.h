#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// Encodes mono samples in -1..1 as a constant-bit-rate MP3 stream through LAME.
class Mp3Encoder {
 public:
  static std::vector<uint8_t> encode(const std::vector<float>& samples, int sampleRate, int kbps = 96);
};

}  // namespace assetgen
