#pragma once

#include <string>
#include <vector>

#include "engine/services/AudioEngine.h"

namespace engine {

// The audio engine with no device: keeps the state a real one would (volumes, the music track and
// whether it plays or is paused) and records every call, so that tests can see what was played.
class SilentAudioEngine : public AudioEngine {
 public:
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
  bool isBackgroundMusicPlaying() const override { return musicState_ == MusicState::Playing; }

  // Every call in order, as "playEffect sound/click_soft.mp3", "playBackgroundMusic a.mp3 loop", ...
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  const std::string& currentMusic() const { return music_; }
  bool isMusicLooping() const { return loop_; }
  bool isBackgroundMusicPaused() const { return musicState_ == MusicState::Paused; }

 private:
  enum class MusicState { Stopped, Playing, Paused };

  std::vector<std::string> calls_;
  unsigned nextEffect_ = 1;
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
  std::string music_;
  bool loop_ = false;
  MusicState musicState_ = MusicState::Stopped;
};

}  // namespace engine
