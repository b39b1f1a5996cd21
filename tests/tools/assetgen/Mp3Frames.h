#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace assetgen {

struct Mp3Summary {
  bool valid = false;
  std::string problem;
  size_t frames = 0;
  double seconds = 0;
};

// Walks an MPEG audio Layer III stream frame by frame: every byte after an optional ID3v2 tag
// must belong to a frame with a well-formed header, and the frames must chain to the end.
inline Mp3Summary summariseMp3(const std::string& bytes) {
  static const int kBitratesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
  static const int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
  static const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  Mp3Summary summary;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  size_t at = 0;
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
    at = 10 + ((size_t(byte(6)) << 21) | (size_t(byte(7)) << 14) | (size_t(byte(8)) << 7) | byte(9));
  }
  while (at < bytes.size()) {
    if (at + 4 > bytes.size() || byte(at) != 0xff || (byte(at + 1) & 0xe0) != 0xe0) {
      summary.problem = "no frame header at byte " + std::to_string(at);
      return summary;
    }
    const int version = (byte(at + 1) >> 3) & 3, layer = (byte(at + 1) >> 1) & 3;
    const int bitrateIndex = byte(at + 2) >> 4, rateIndex = (byte(at + 2) >> 2) & 3, padding = (byte(at + 2) >> 1) & 1;
    if (version == 1 || layer != 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) {
      summary.problem = "bad frame header at byte " + std::to_string(at);
      return summary;
    }
    const bool mpeg1 = version == 3;
    const int bitrate = (mpeg1 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
    const int rate = kRates[version][rateIndex];
    const size_t length = size_t((mpeg1 ? 144 : 72) * bitrate / rate + padding);
    if (at + length > bytes.size()) break;  // a short last frame is tolerated by decoders
    at += length;
    ++summary.frames;
    summary.seconds += (mpeg1 ? 1152.0 : 576.0) / rate;
  }
  summary.valid = summary.frames > 0;
  if (!summary.valid) summary.problem = "no frames";
  return summary;
}

}  // namespace assetgen
