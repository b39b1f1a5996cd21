#pragma once

#include <string>

// Plays a sound effect through the game's audio, when the platform has one (fire and forget).
void playTableSound(const std::string& file);
