#pragma once

#include <string>

#include "engine/runtime/Application.h"

namespace engine {
class AudioEngine;
}

// The desktop program's application until the game's delegate takes over: sets the design
// resolution and opens a gallery screen; leaving and coming back to the screen stop and restart
// the frame loop and the music.
class DesktopApplication : public engine::Application {
 public:
  DesktopApplication(std::string firstScreen, engine::AudioEngine* audio)
      : firstScreen_(std::move(firstScreen)), audio_(audio) {}

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  bool isInBackground() const { return inBackground_; }

 private:
  std::string firstScreen_;
  engine::AudioEngine* audio_;
  bool inBackground_ = false;
};
