/*
 * Declares the SDL_mixer audio engine, which owns its loaded effects and its music track through
 * smart pointers whose deleters call the mixer. Call open() before playing anything.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/services/AudioEngine.h"

// Declared by name only, so that including this header does not pull in the SDL headers.
struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// Audio on SDL2_mixer. open() fails when no audio device can be opened; effects are loaded once
// and kept, the music track is streamed.
class SdlAudioEngine : public AudioEngine {
 public:
  static constexpr int kEffectChannels = 16;

  explicit SdlAudioEngine(PathResolver resolver = {});
  ~SdlAudioEngine() override;
  // Not copyable: two owners would each shut the mixer down.
  SdlAudioEngine(const SdlAudioEngine&) = delete;
  SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

  // True if the mixer is open, also when it already was.
  bool open();

  unsigned playEffect(const std::string& file) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct MusicDeleter {
    void operator()(_Mix_Music* music) const;
  };

  // Returns a chunk still owned by effects_, or null if it cannot be loaded.
  Mix_Chunk* effect(const std::string& file);
  std::string resolve(const std::string& file) const;

  PathResolver resolver_;
  bool open_ = false;
  // Both volumes stay within 0..1 and are kept even while the mixer is closed.
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> effects_;
  std::unique_ptr<_Mix_Music, MusicDeleter> music_;
};

}  // namespace engine
