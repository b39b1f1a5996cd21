/*
 * Turns mono float samples into MP3 bytes through a LAME handle that lives for a single call.
 * Settings come first, then one encode of the whole input, then a flush; an empty result means
 * failure.
 */
#include "tools/assetgen/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace assetgen {

std::vector<uint8_t> Mp3Encoder::encode(const std::vector<float>& samples, int sampleRate, int kbps) {
  lame_t lame = lame_init();
  if (!lame) return {};
  lame_set_in_samplerate(lame, sampleRate);
  lame_set_out_samplerate(lame, sampleRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 5);
  // Leaves out the info frame LAME would otherwise put at the head of the stream, so the output
  // holds sound frames only.
  lame_set_bWriteVbrTag(lame, 0);
  std::vector<uint8_t> out;
  if (lame_init_params(lame) < 0) {
    engine::log(engine::LogLevel::Error, "LAME rejected %d Hz at %d kbps", sampleRate, kbps);
    lame_close(lame);
    return out;
  }
  std::vector<short> pcm(samples.size());
  // Clamping first keeps the scaled value within a short: 1.5 becomes 32767, not an overflowing
  // 49151.
  std::transform(samples.begin(), samples.end(), pcm.begin(),
                 [](float s) { return short(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
  // LAME's worst case is 1.25 bytes per sample plus 7200, so 1000 samples get 8450 bytes. The
  // constant part also leaves the flush room when there are no samples.
  std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200);
  const int written = lame_encode_buffer(lame, pcm.data(), nullptr, int(pcm.size()), buffer.data(), int(buffer.size()));
  if (written >= 0) out.insert(out.end(), buffer.begin(), buffer.begin() + written);
  // LAME holds back samples until a frame is full, so the end of the sound would be lost without
  // this. Reusing the buffer is fine because its earlier bytes are already in `out`.
  const int flushed = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
  if (flushed >= 0) out.insert(out.end(), buffer.begin(), buffer.begin() + flushed);
  lame_close(lame);
  if (written < 0 || flushed < 0) {
    engine::log(engine::LogLevel::Error, "LAME failed to encode");
    out.clear();
  }
  return out;
}

}  // namespace assetgen
