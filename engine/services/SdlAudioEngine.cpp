/*
 * Plays effects and one music track through SDL_mixer. Until open() succeeds, the play, stop and
 * pause calls do nothing, while the volume setters still store their value for later. Effects go
 * through a cache of loaded chunks onto a free mixer channel; music holds one track at a time,
 * which is replaced on each play. The destructor undoes open() in reverse order.
 */
#include "engine/services/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Adding 0.5 rounds to the nearest step: 0.7 * 128 = 89.6 becomes 90. Callers pass values already
// clamped to 0..1.
int mixerVolume(float volume) {
  return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

void SdlAudioEngine::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}
void SdlAudioEngine::MusicDeleter::operator()(_Mix_Music* music) const {
  Mix_FreeMusic(music);
}

SdlAudioEngine::SdlAudioEngine(PathResolver resolver) : resolver_(std::move(resolver)) {}

SdlAudioEngine::~SdlAudioEngine() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  // Music and chunks must be freed while the mixer is still open; left to the member destructors,
  // they would be freed after Mix_CloseAudio.
  music_.reset();
  effects_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioEngine::open() {
  // A repeated call must not initialise again, because the destructor shuts down only once. After
  // a failure open_ stays false, so the call can be tried again.
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log(LogLevel::Info, "audio: no audio system (%s)", SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log(LogLevel::Info, "audio: no audio device (%s)", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  Mix_AllocateChannels(kEffectChannels);
  open_ = true;
  return true;
}

std::string SdlAudioEngine::resolve(const std::string& file) const {
  return resolver_ ? resolver_(file) : file;
}

Mix_Chunk* SdlAudioEngine::effect(const std::string& file) {
  // The cache key is the name as given, before resolving. A failed load stores nothing, so the
  // next play of that name tries the file again.
  if (auto found = effects_.find(file); found != effects_.end()) return found->second.get();
  Mix_Chunk* chunk = Mix_LoadWAV(resolve(file).c_str());
  if (!chunk) {
    log(LogLevel::Warning, "audio: cannot load effect %s (%s)", file.c_str(), Mix_GetError());
    return nullptr;
  }
  effects_[file].reset(chunk);
  return chunk;
}

unsigned SdlAudioEngine::playEffect(const std::string& file) {
  if (!open_) return 0;
  Mix_Chunk* chunk = effect(file);
  if (!chunk) return 0;
  // Channel -1 asks for any free channel; when all are busy the effect is dropped and 0 is
  // returned.
  const int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) return 0;
  // Applied on every play, since a volume set before open() has not reached the mixer.
  Mix_Volume(channel, mixerVolume(effectsVolume_));
  // Channels count from 0, so adding 1 keeps 0 free to mean that nothing was played.
  return static_cast<unsigned>(channel) + 1;
}

void SdlAudioEngine::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (open_) Mix_Volume(-1, mixerVolume(effectsVolume_));
}

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  if (!open_) return;
  // The old track stops before the new one loads, so a failed load leaves silence, and playing the
  // same file again starts it from the beginning.
  Mix_HaltMusic();
  music_.reset(Mix_LoadMUS(resolve(file).c_str()));
  if (!music_) {
    log(LogLevel::Warning, "audio: cannot load music %s (%s)", file.c_str(), Mix_GetError());
    return;
  }
  Mix_VolumeMusic(mixerVolume(musicVolume_));
  if (Mix_PlayMusic(music_.get(), loop ? -1 : 1) != 0) {
    log(LogLevel::Warning, "audio: cannot play music %s (%s)", file.c_str(), Mix_GetError());
  }
}

void SdlAudioEngine::stopBackgroundMusic() {
  if (!open_) return;
  Mix_HaltMusic();
  music_.reset();
}

void SdlAudioEngine::pauseBackgroundMusic() {
  if (open_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
  if (open_) Mix_ResumeMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (open_) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const {
  // SDL_mixer counts paused music as playing, hence the second test.
  return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

}  // namespace engine
