#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

// The looks a manifest line can name; each draws a whole canvas of the asset's size.
class Painters {
 public:
  using Function = void (*)(Canvas&, const Params&);
  // Draws `look`; false when no painter has that name.
  static bool paint(std::string_view look, Canvas& canvas, const Params& params);
  static bool exists(std::string_view look);
  static std::vector<std::string> names();
};

namespace painters {
// Registries of each file, merged by Painters.
struct Entry {
  const char* name;
  Painters::Function function;
};
const std::vector<Entry>& interfaceLooks();
const std::vector<Entry>& tableLooks();
const std::vector<Entry>& gameLooks();
}  // namespace painters

}  // namespace assetgen
