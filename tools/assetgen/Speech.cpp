/*
 * Turns text into samples by running espeak-ng as a child process, waiting for it to exit and
 * decoding the WAV file it wrote beside the scratch path. A false result covers an empty text, a
 * failed child and an unreadable file alike, so a caller can fall back to another sound.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/Files.h"
#include "tools/assetgen/Synth.h"

// POSIX leaves this declaration to the program. Passing it on gives the child the same
// environment.
extern char** environ;

namespace assetgen {
namespace {

// Takes the highest byte first, so 44 AC 00 00 in hex becomes 0xAC44 = 44100. The uint8_t cast
// stops a signed char from spreading its sign over the upper bits. The caller must keep at + size
// within the bytes.
uint32_t readLE(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
  return value;
}

// 16-bit PCM mono WAV into samples, resampled linearly to Synth::kSampleRate.
bool decodeWav(const std::string& bytes, std::vector<float>& samples) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
  uint32_t rate = 0, channels = 0, bits = 0;
  // Walks the chunks while a whole 8-byte header fits. The format chunk has to precede the data
  // chunk: until it is seen, bits is 0 and the data is refused.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    uint32_t size = readLE(bytes, at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      channels = readLE(bytes, body + 2, 2);
      rate = readLE(bytes, body + 4, 4);
      bits = readLE(bytes, body + 14, 2);
    } else if (id == "data") {
      if (bits != 16 || channels == 0 || rate == 0) return false;
      size = uint32_t(std::min<size_t>(size, bytes.size() - body));  // espeak leaves the size open when streaming
      const size_t frames = size / (2 * channels);
      // Source frames per output sample: at half the output rate this is 0.5 and each frame serves
      // twice.
      const double ratio = double(rate) / Synth::kSampleRate;
      samples.resize(size_t(frames / ratio));
      for (size_t i = 0; i < samples.size(); ++i) {
        // Rounds down to a frame and caps it at the last one. With no frames, `samples` is empty
        // and frames - 1 is not evaluated.
        const size_t frame = std::min(size_t(i * ratio), frames - 1);
        // Reads the first channel only; the int16_t cast restores the sign, so 0xFFFF becomes -1.
        samples[i] = int16_t(readLE(bytes, body + frame * 2 * channels, 2)) / 32768.0f;
      }
      return true;
    }
    // RIFF pads odd chunks to an even length, so a size of 5 advances by 6.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

bool speak(const std::string& text, const std::string& scratchPath, std::vector<float>& samples) {
  if (text.empty()) return false;
  const std::string wav = scratchPath + ".speech.wav";
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(wav).parent_path(), error);
  // The words go to espeak-ng as one argument: no shell is involved.
  std::vector<std::string> args = {"espeak-ng", "-v", "en-us", "-s", "150", "-p", "40", "-w", wav, text};
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must stay unchanged until the spawn has
  // returned.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "espeak-ng", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // A program that cannot be started may appear as a spawn error or as a child exiting with 127,
  // so both results are checked.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::string bytes;
  const bool ok = readFile(wav, bytes) && decodeWav(bytes, samples);
  std::filesystem::remove(wav, error);
  return ok;
}

}  // namespace assetgen
