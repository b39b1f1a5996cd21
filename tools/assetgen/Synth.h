#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

// Synthesises the game's sound effects and music as mono samples in -1..1.
class Synth {
 public:
  static constexpr int kSampleRate = 22050;

  // Renders a recipe ("click", "chips", "card", "tick", "jingle", "whoosh", "ratchet", "music", "voice").
  // False when the recipe is unknown.
  static bool render(std::string_view recipe, const Params& params, const std::string& scratchPath,
                     std::vector<float>& samples);
  static std::vector<std::string> recipes();
};

// Speaks `text` through espeak-ng into samples at Synth::kSampleRate; false when it is not installed
// or fails. `scratchPath` is a file the spoken WAV may be written to.
bool speak(const std::string& text, const std::string& scratchPath, std::vector<float>& samples);

}  // namespace assetgen
