#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The gallery screens of the UI kit, with canned data: a snackbar of each kind (fixed, live and
// countdown text), the big win, the coin shower, a gliding spotlight, a popup with a long message,
// a list with a selection and a tab panel. Each fills a screen that the gallery made (background,
// title and back button), so that the kit's widgets are seen as a player sees them.
class UiKitGallery {
 public:
  // The screens' names, in the order the gallery's index lists them.
  static const std::vector<std::string>& names();
  // Adds the named widget to `screen`; false for a name that is not one of the kit's screens.
  static bool populate(const std::string& name, engine::Scene* screen);
};
