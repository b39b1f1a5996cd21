/*
 * Plays an effect by file name and stays silent where no audio exists.
 */
#include "table/TableSound.h"

#include "core/GameServices.h"
#include "engine/services/AudioEngine.h"

void playTableSound(const std::string& file) {
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playEffect(file);
}
