#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_zip {

// Builds ZIP archives with minizip's writer, including the malformed ones a safe reader must refuse.
class ZipBuilder {
 public:
  ZipBuilder& add(std::string name, std::string content);
  // An entry whose headers declare a size of our choosing (the CRC is that of the real content).
  ZipBuilder& addWithDeclaredSize(std::string name, std::string content, uint64_t declaredSize);
  void write(const std::filesystem::path& path) const;
  std::string bytes() const;

 private:
  struct Entry {
    std::string name;
    std::string content;
    bool lie = false;
    uint64_t declaredSize = 0;
  };
  std::vector<Entry> entries_;
};

// A fresh directory removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// Every path below root, relative to it, sorted.
std::vector<std::string> listTree(const std::filesystem::path& root);

}  // namespace testing_zip
