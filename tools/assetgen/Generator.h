#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

// Renders manifest groups into the build folder: package groups into <build>/Resources, pack groups
// into a staging folder and then <build>/packs/<version>/<pack>.zip.
class Generator {
 public:
  Generator(std::filesystem::path assets, std::filesystem::path build);

  // Generates one group and writes its stamp; false if anything failed (logged).
  bool generate(const Group& group);

  std::filesystem::path resourcesDir() const { return build_ / "Resources"; }
  std::filesystem::path stageDir() const { return build_ / "assetgen" / "stage"; }
  std::filesystem::path packPath(const Group& group) const;
  std::filesystem::path stampPath(const Group& group) const;

 private:
  bool sheet(const Sheet& sheet, const std::filesystem::path& root, std::vector<std::string>& written);
  bool asset(const Asset& asset, const std::filesystem::path& root, std::vector<std::string>& written);
  // Frames of a sheet listed in a text file of "name width height description" lines.
  bool framesFromList(const Sheet& sheet, std::vector<Asset>& frames) const;

  std::filesystem::path assets_;
  std::filesystem::path build_;
};

}  // namespace assetgen
