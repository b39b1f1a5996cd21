#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The gallery screens of the Teen Patti widgets: the action bar with each picker and in its
// sideshow layout, and the rules overlay of classic and Muflis. They need the Teen Patti pack
// installed (Remote/teenpatti in the data folder); without it they show nothing.
class TeenpattiGallery {
 public:
  static const std::vector<std::string>& names();
  static bool populate(const std::string& name, engine::Scene* screen);
};
