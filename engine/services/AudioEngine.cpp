/*
 * Tries the SDL backend first and falls back to the silent one when open() fails, so create
 * returns an engine either way.
 */
#include "engine/services/AudioEngine.h"

#include "engine/base/Log.h"
#include "engine/services/SdlAudioEngine.h"
#include "engine/services/SilentAudioEngine.h"

namespace engine {

std::unique_ptr<AudioEngine> AudioEngine::create(PathResolver resolver) {
  auto sdl = std::make_unique<SdlAudioEngine>(std::move(resolver));
  if (sdl->open()) return sdl;
  log(LogLevel::Info, "audio: playing silently");
  return std::make_unique<SilentAudioEngine>();
}

}  // namespace engine
