#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// Finds and reads the game's files and owns the writable directory.
//
// A relative file name is looked up in the search paths in order: the default resource root (the
// application package) first, then the paths appended behind it, so that packaged files win over
// downloaded ones. Lookups are never cached: asset packs are unpacked while the game runs.
//
// All reads are bounded; every failure is logged and reported through the return value.
class FileUtils {
 public:
  static constexpr size_t kDefaultMaxReadBytes = size_t{64} << 20;

  FileUtils();
  static FileUtils* getInstance();

  // The application package folder; relative search paths are taken below it. Always ends in '/'.
  void setDefaultResourceRootPath(const std::string& path);
  std::string getDefaultResourceRootPath() const;

  // A relative path is below the resource root, an absolute one is kept as it is. A path already
  // present is not added twice. `front` puts it ahead of everything, the root included.
  void addSearchPath(const std::string& path, bool front = false);
  // The full search paths in lookup order, the resource root included; each ends in '/'.
  std::vector<std::string> getSearchPaths() const;

  // The full path of the first match in the search paths, or "" when there is none (a miss is no
  // error: callers that need the file log it). An absolute name is returned as it is when it
  // exists.
  std::string fullPathForFilename(const std::string& filename) const;
  bool isFileExist(const std::string& filename) const;  // a regular file, found as above
  bool isDirectoryExist(const std::string& path) const;
  static bool isAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

  // True when `path` is safe to put below one of our directories although it came from outside
  // (a pack entry, a server answer): relative, no "..", no backslash, no empty component, no NUL.
  static bool isSafeRelativePath(std::string_view path);

  // Where the game may write; ends in '/'. Defaults to $XDG_DATA_HOME/quorvin/ (or
  // ~/.local/share/quorvin/); the program and the tests set their own.
  void setWritablePath(const std::string& path);
  std::string getWritablePath() const;

  // The whole file, found as above. Empty when missing, unreadable or larger than `maxBytes`; the
  // bool forms tell an empty file from a failure.
  std::vector<uint8_t> getDataFromFile(const std::string& filename, size_t maxBytes = kDefaultMaxReadBytes) const;
  std::string getStringFromFile(const std::string& filename, size_t maxBytes = kDefaultMaxReadBytes) const;
  bool readFile(const std::string& filename, std::string& contents, size_t maxBytes = kDefaultMaxReadBytes) const;

  // A property list read into a Value tree; empty when the file is missing or is not one.
  ValueMap getValueMapFromFile(const std::string& filename) const;
  ValueVector getValueVectorFromFile(const std::string& filename) const;

  // Writes the whole buffer to `fullPath`, replacing the file; false (logged) unless every byte
  // reached the file and it closed cleanly.
  bool writeDataToFile(const void* data, size_t size, const std::string& fullPath) const;
  bool writeStringToFile(std::string_view text, const std::string& fullPath) const;
  // The same through a temporary file in the same directory that is renamed over `fullPath`, so
  // that readers see either the old contents or the new, never a part.
  bool replaceFileContents(const void* data, size_t size, const std::string& fullPath) const;
  bool replaceFileContents(std::string_view text, const std::string& fullPath) const;

  bool createDirectory(const std::string& path) const;  // with its parents; true if it exists after
  bool removeFile(const std::string& path) const;       // false unless a file was removed
  bool removeDirectory(const std::string& path) const;  // recursive; false unless a directory was removed
  bool renameFile(const std::string& oldPath, const std::string& newPath) const;
  int64_t getFileSize(const std::string& filename) const;  // -1 when not found

 private:
  std::string resolveSearchPath(const std::string& entry) const;

  mutable std::mutex mutex_;  // guards the paths below; lookups may run on loader threads
  std::string resourceRoot_;
  std::string writablePath_;
  // Entries as given; "" stands for the resource root.
  std::vector<std::string> searchPaths_;
};

}  // namespace engine
