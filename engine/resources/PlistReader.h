#pragma once

#include <cstddef>
#include <string_view>

#include "engine/base/Value.h"

namespace engine {

// Reads XML property lists into Value trees: dict → ValueMap, array → ValueVector, string, date
// and data → strings (data stays base64 text), integer → integer, real → double, true/false →
// bool. Numbers are read in the "C" locale whatever the process's locale is.
class PlistReader {
 public:
  static constexpr size_t kMaxBytes = size_t{16} << 20;
  static constexpr int kMaxDepth = 64;

  // Parses a whole document into `root`. On anything that is not a property list (no <plist>
  // root, an unknown element, a number that is not one, a dict key without a value, too deep, too
  // large) it logs why, naming `source`, leaves `root` null and returns false.
  static bool parse(std::string_view document, Value& root, std::string_view source = "plist");
};

}  // namespace engine
