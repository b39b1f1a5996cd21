/*
 * Imitates an audio engine without making a sound: each play, stop, pause, resume or volume call
 * appends a line of text to calls_, and the music calls also move a small stopped, playing, paused
 * state.
 */
#include "engine/services/SilentAudioEngine.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

// Two decimals whatever the locale, so recorded text is stable: 0.5 gives "0.50".
std::string volumeText(float volume) {
  char text[16];
  const auto [end, error] = std::to_chars(text, text + sizeof text, volume, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

unsigned SilentAudioEngine::playEffect(const std::string& file) {
  calls_.push_back("playEffect " + file);
  // Ids start at 1 and grow with each call, whether or not the file exists.
  return nextEffect_++;
}

void SilentAudioEngine::stopAllEffects() {
  calls_.push_back("stopAllEffects");
}

void SilentAudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
  // Records the clamped value: a request for 1.5 reads "setEffectsVolume 1.00".
  calls_.push_back("setEffectsVolume " + volumeText(effectsVolume_));
}

void SilentAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  calls_.push_back("playBackgroundMusic " + file + (loop ? " loop" : " once"));
  music_ = file;
  loop_ = loop;
  musicState_ = MusicState::Playing;
}

void SilentAudioEngine::stopBackgroundMusic() {
  calls_.push_back("stopBackgroundMusic");
  musicState_ = MusicState::Stopped;
  music_.clear();
}

void SilentAudioEngine::pauseBackgroundMusic() {
  calls_.push_back("pauseBackgroundMusic");
  // The call is recorded even when it changes nothing; pausing stopped music must not make it
  // resumable.
  if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void SilentAudioEngine::resumeBackgroundMusic() {
  calls_.push_back("resumeBackgroundMusic");
  if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

void SilentAudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  calls_.push_back("setBackgroundMusicVolume " + volumeText(musicVolume_));
}

}  // namespace engine
