#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/Color.h"

namespace assetgen {

// The key=value settings of one manifest line.
class Params {
 public:
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  std::string text(const std::string& key, std::string fallback = {}) const;
  float number(const std::string& key, float fallback = 0) const;
  int integer(const std::string& key, int fallback = 0) const { return int(number(key, float(fallback))); }
  Color color(const std::string& key, Color fallback) const;
  // A comma-separated list ("40,0,51,71").
  std::vector<std::string> list(const std::string& key) const;
  std::vector<float> numbers(const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;
};

// One thing to generate: a frame of a sheet, a picture, a font, a sound or a copied file.
struct Asset {
  enum class Kind { Frame, Picture, Font, Sound, File, Sheet };
  Kind kind = Kind::Picture;
  std::string path;  // a file below the root; for a frame, its name in the sheet
  int width = 0, height = 0;
  std::string look;  // the painter or sound recipe
  Params params;
  int line = 0;
};

struct Sheet {
  std::string path;    // "menu/items.plist"
  std::string source;  // a frame list of "name width height description" lines, when drawn from one
  std::vector<Asset> frames;
  int line = 0;
};

// One file of assets/manifest: everything one build step generates. It lands in the application
// package, or in an asset pack whose every entry sits below the pack's folder.
struct Group {
  std::string name;
  std::string packName;  // empty for the package
  int packVersion = 0;
  std::vector<Sheet> sheets;
  std::vector<Asset> assets;                                 // pictures, fonts, sounds, files
  std::map<std::string, std::vector<std::string>> machines;  // slot machine -> symbol names

  bool isPack() const { return !packName.empty(); }
};

class Manifest {
 public:
  // Parses one group file. On failure `error` says where and why.
  static bool parse(std::string_view text, std::string name, Group& group, std::string& error);
  // Reads every "*.txt" of a folder, sorted by name.
  static bool load(const std::string& folder, std::vector<Group>& groups, std::string& error);
};

// Splits a line into words; double quotes group words, a word starting with "#" starts a comment.
std::vector<std::string> splitWords(std::string_view line);

}  // namespace assetgen
