// Particle files from packs, read through the search paths like the game reads them: nothing may
// crash, the emitter stays within its particle cap, and an accepted texture lies beside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/ParticleConfig.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) std::abort();
}

// Made once per process and removed when it exits; never destroyed, so the exit hook can use it.
const fs::path& scratch() {
  static const fs::path* path = [] {
    std::string pattern = (fs::temp_directory_path() / "quorvin-fuzz-particle-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLargestFile = 1 << 20;
  if (size > kLargestFile) return 0;
  const fs::path folder = scratch() / "effects";
  fs::create_directories(folder);
  const fs::path file = folder / "burst.plist";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::FileUtils files;
  files.setDefaultResourceRootPath(scratch().string() + "/");
  engine::ParticleConfig config;
  const bool read = engine::ParticleConfig::readFromFile("effects/burst.plist", files, config);
  check(config.maxParticles >= 0 && config.maxParticles <= engine::ParticleConfig::kMaxParticles);
  check(config.emitterType == engine::ParticleConfig::EmitterType::Gravity ||
        config.emitterType == engine::ParticleConfig::EmitterType::Radial);
  if (!read || config.textureFileName.empty()) {
    check(config.texturePath.empty());
    return 0;
  }
  // The texture path is the plist's folder followed by a name that cannot climb out of it.
  const std::string prefix = folder.string() + "/";
  check(config.texturePath.compare(0, prefix.size(), prefix) == 0);
  check(engine::FileUtils::isSafeRelativePath(config.texturePath.substr(prefix.size())));
  for (const auto& part : fs::path(config.texturePath.substr(prefix.size()))) check(part != "..");
  return 0;
}
