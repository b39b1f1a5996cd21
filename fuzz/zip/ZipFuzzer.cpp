// ZIP extraction of arbitrary bytes into a scratch directory: nothing may crash, and nothing may
// appear anywhere but below the destination, which may hold only plain files and directories.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/ZipExtractor.h"

namespace {

namespace fs = std::filesystem;

// Made once per process and removed when it exits; never destroyed, so the exit hook can use it.
const fs::path& scratch() {
  static const fs::path* path = [] {
    std::string pattern = (fs::temp_directory_path() / "quorvin-fuzz-zip-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    auto* made = new fs::path(pattern);
    std::atexit([] {
      std::error_code error;
      fs::remove_all(scratch(), error);
    });
    return made;
  }();
  return *path;
}

void checkOnlyBelow(const fs::path& root, const fs::path& destination) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (path == root / "in.zip" || path == destination) continue;
    const auto relative = fs::relative(path, destination);
    if (relative.empty() || *relative.begin() == "..") std::abort();
    if (!entry.is_directory() && !entry.is_regular_file()) std::abort();
    if (entry.is_symlink()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLargestArchive = 1 << 20;
  if (size > kLargestArchive) return 0;
  const fs::path root = scratch() / "root";
  const fs::path destination = root / "dest";
  std::error_code error;
  fs::remove_all(root, error);
  fs::create_directories(root);
  {
    std::ofstream out(root / "in.zip", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::ZipExtractOptions options;
  options.maxEntries = 256;
  options.maxTotalBytes = 4 << 20;
  engine::ZipExtractor::extract((root / "in.zip").string(), destination.string(), options);
  checkOnlyBelow(root, destination);

  options.requiredFirstComponent = "pack";
  fs::remove_all(destination, error);
  const auto result = engine::ZipExtractor::extract((root / "in.zip").string(), destination.string(), options);
  checkOnlyBelow(root, destination);
  if (result.ok() && fs::exists(destination)) {
    for (const auto& entry : fs::directory_iterator(destination)) {
      if (entry.path().filename() != "pack") std::abort();
    }
  }
  fs::remove_all(root, error);
  return 0;
}
