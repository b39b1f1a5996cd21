/*
 * Reads and writes whole files as raw bytes, reporting failure through the return value. Both
 * writers share one path, which first reads the current file and compares it.
 */
#include "tools/assetgen/Files.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/Log.h"

namespace assetgen {

bool readFile(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string existing;
  // An identical file is not rewritten, so its modification time stays the same.
  if (readFile(path, existing) && existing == bytes) return true;
  std::error_code error;
  // The error code keeps this from throwing and is not examined; if the directory is missing, the
  // open fails and the stream check below reports it.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) {
    engine::log(engine::LogLevel::Error, "cannot write %s", path.c_str());
    return false;
  }
  return true;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace assetgen
