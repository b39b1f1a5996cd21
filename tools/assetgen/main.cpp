// quorvin-assetgen: renders the asset manifest into the application package and the asset packs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tools/assetgen/Files.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/ImageEncoder.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Painters.h"

namespace {

// Goes to standard output both for --help, which exits with 0, and for wrong arguments, which exit
// with 2. puts adds the last line break itself.
void usage() {
  std::puts(
      "usage: quorvin-assetgen --assets DIR --out BUILD [--group NAME]...\n"
      "\n"
      "Renders the groups of DIR/manifest/*.txt (all of them when no --group is given):\n"
      "package groups into BUILD/Resources/, pack groups into BUILD/packs/<version>/<pack>.zip.\n"
      "Each generated group leaves BUILD/assetgen/<group>.stamp listing its files.\n"
      "\n"
      "  --assets DIR   the assets folder (manifest/ and hand-written content)\n"
      "  --out BUILD    the build folder\n"
      "  --group NAME   generate only this group (repeatable)\n"
      "  --list         print the group names and exit\n"
      "  --preview NAME FILE  draw one picture or frame to a PNG file, to look at it\n"
      "  --help         show this text");
}

// Returns the first match, looking through a group's sheet frames before its pictures. Other kinds
// of asset are skipped even if the path matches. The pointer refers into groups, so it is valid
// only while that vector lives unchanged. Null means nothing was found.
const assetgen::Asset* findDrawable(const std::vector<assetgen::Group>& groups, const std::string& name) {
  for (const auto& group : groups) {
    for (const auto& sheet : group.sheets) {
      for (const auto& frame : sheet.frames) {
        if (frame.path == name) return &frame;
      }
    }
    for (const auto& asset : group.assets) {
      if (asset.kind == assetgen::Asset::Kind::Picture && asset.path == name) return &asset;
    }
  }
  return nullptr;
}

// Paints a single asset at its manifest size straight into a PNG, without a Generator, which is
// why --preview needs no --out folder. An unknown name, a failed paint and a failed write all give
// exit code 1.
int preview(const std::vector<assetgen::Group>& groups, const std::string& name, const std::string& file) {
  const assetgen::Asset* asset = findDrawable(groups, name);
  if (!asset) {
    engine::log(engine::LogLevel::Error, "no picture or frame named %s", name.c_str());
    return 1;
  }
  assetgen::Canvas canvas(asset->width, asset->height);
  if (!assetgen::Painters::paint(asset->look, canvas, asset->params)) return 1;
  return assetgen::writeFile(file, assetgen::ImageEncoder::png(canvas)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets, out;
  std::vector<std::string> only;
  bool list = false;
  std::string previewName, previewFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that lacks its value fails the tests below and ends in the last branch, so a
    // trailing "--out" is reported as an unknown argument. --preview takes two values and checks
    // for both itself.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "--assets" && hasValue) {
      assets = argv[++i];
    } else if (arg == "--out" && hasValue) {
      out = argv[++i];
    } else if (arg == "--group" && hasValue) {
      only.emplace_back(argv[++i]);
    } else if (arg == "--preview" && i + 2 < argc) {
      previewName = argv[++i];
      previewFile = argv[++i];
    } else if (arg == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      usage();
      return 2;
    }
  }
  // --assets is needed in every mode, since even --list reads the manifest. --out is needed only
  // when groups are to be generated.
  if (assets.empty() || (out.empty() && !list && previewName.empty())) {
    usage();
    return 2;
  }
  std::vector<assetgen::Group> groups;
  std::string error;
  if (!assetgen::Manifest::load(assets + "/manifest", groups, error)) {
    engine::log(engine::LogLevel::Error, "%s", error.c_str());
    return 1;
  }
  // Listing comes before the preview, so --list wins when both are given. Both return before the
  // Generator is created, because out may be empty in these modes.
  if (list) {
    for (const auto& group : groups) std::puts(group.name.c_str());
    return 0;
  }
  if (!previewName.empty()) return preview(groups, previewName, previewFile);
  assetgen::Generator generator(assets, out);
  int failures = 0;
  // A misspelt group counts as a failure but doesn't stop the run: the groups that do exist are
  // still generated, and the exit code is 1 at the end.
  for (const auto& name : only) {
    if (std::none_of(groups.begin(), groups.end(), [&](const auto& g) { return g.name == name; })) {
      engine::log(engine::LogLevel::Error, "no group named %s", name.c_str());
      ++failures;
    }
  }
  // Follows the order of the loaded manifest and not that of the --group options, so a name given
  // twice is still generated once. With no --group at all, nothing is skipped. One failed group
  // doesn't keep the others from being tried.
  for (const auto& group : groups) {
    if (!only.empty() && std::find(only.begin(), only.end(), group.name) == only.end()) continue;
    if (!generator.generate(group)) {
      engine::log(engine::LogLevel::Error, "group %s failed", group.name.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
