#pragma once

#include <filesystem>
#include <string>

namespace engine::testing {

// A fresh empty directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path with a trailing slash, as writable-path settings take it.
  std::string pathWithSlash() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace engine::testing
