#pragma once

#include <string>
#include <vector>

namespace engine {
class AudioEngine;
class Dialogs;
class Scene;
}  // namespace engine

// The developer gallery: one screen per engine component, filled with canned data from the
// generated package, so that what the renderer draws can be seen and compared. The index lists the
// screens; every screen has a back button to it. Nodes that tests probe carry names.
class Gallery {
 public:
  static constexpr const char* kIndex = "index";
  static constexpr const char* kBusiest = "busy";

  // Every screen's name, the index first.
  static const std::vector<std::string>& names();
  // Loads the sheets the screens use (once per process); false when the package is not there.
  static bool loadResources();
  // Where the buttons' click sounds go; null for silence. Not owned.
  static void setAudio(engine::AudioEngine* audio);
  // What the dialogs screen asks; null: it asks nothing. Not owned.
  static void setDialogs(engine::Dialogs* dialogs);
  // Null (logged) for a name that is not a screen.
  static engine::Scene* createScene(const std::string& name);
};
