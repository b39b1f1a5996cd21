#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The gallery screens of the Rummy widgets, with canned data: the results screen after a hand
// (tabs, a judged declaration with its glows, the figures), the action bar while declaring and
// with a message, and the rules page.
class RummyGallery {
 public:
  static constexpr const char* kResults = "rummy_results";
  static constexpr const char* kBar = "rummy_bar";
  static constexpr const char* kRules = "rummy_rules";

  static const std::vector<std::string>& names();
  // Fills `screen`; false for another name. The Rummy pack is read where the game installs it (the
  // writable folder's "Remote/") or where the build stages it; without either the screen says so.
  static bool populate(const std::string& name, engine::Scene* screen);
};
