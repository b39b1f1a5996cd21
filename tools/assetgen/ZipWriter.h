#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

// Writes a ZIP archive of files, each stored under its given entry name (deflated, fixed dates so
// that the same inputs give the same archive).
class ZipWriter {
 public:
  struct Entry {
    std::string name;
    std::filesystem::path source;
  };
  static bool write(const std::filesystem::path& archive, const std::vector<Entry>& entries);
};

}  // namespace assetgen
