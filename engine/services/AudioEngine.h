#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Sound effects and one music channel. Volumes are 0 to 1 (clamped). Playing a new track
// replaces the old one; pause and resume act on the track that is playing.
class AudioEngine {
 public:
  using PathResolver = std::function<std::string(const std::string&)>;

  virtual ~AudioEngine() = default;

  // An id for the playing effect, 0 when it could not be played.
  virtual unsigned playEffect(const std::string& file) = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
  virtual float getEffectsVolume() const = 0;

  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  virtual void stopBackgroundMusic() = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;
  virtual float getBackgroundMusicVolume() const = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;

  // SDL2_mixer when an audio device can be opened, the silent engine otherwise. The resolver turns
  // the game's file names into paths (FileUtils); without one, names are used as they are.
  static std::unique_ptr<AudioEngine> create(PathResolver resolver = {});
};

}  // namespace engine
