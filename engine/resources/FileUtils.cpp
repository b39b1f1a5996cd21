/*
 * Finds files by name and reads, writes, replaces and removes them. Lookups by name try the search
 * paths in order, and the read methods go from there through readFile to readAll, while the
 * writers and removers use the path as given. mutex_ guards the resource root, the search paths
 * and the writable path; getters copy them under the lock, so the file work itself runs without
 * it. Failure shows in the return value: false, an empty result or -1.
 */
#include "engine/resources/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/base/Log.h"
#include "engine/resources/PlistReader.h"

#ifndef QUORVIN_DEFAULT_RESOURCE_ROOT
#define QUORVIN_DEFAULT_RESOURCE_ROOT "Resources/"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// "a" and "a/" both become "a/", so a file name can be appended directly. An empty path stays
// empty, since a lone '/' would turn it into the file system's root.
std::string withTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

std::string defaultWritablePath() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Only absolute values count; a relative or empty variable falls through to the next choice, and
  // /tmp is the last one.
  if (dataHome && dataHome[0] == '/') return withTrailingSlash(dataHome) + "quorvin/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return withTrailingSlash(home) + ".local/share/quorvin/";
  return "/tmp/quorvin/";
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file counts as one.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Closes the descriptor it holds, whatever path leaves the scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // The exchange leaves -1 behind, so the destructor does not close the same number again, which
  // by then might belong to another file. Unlike the destructor, this reports whether closing
  // worked.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

bool writeAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  while (written < size) {
    // write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // other 6 from offset 4. A call interrupted by a signal is simply repeated.
    const ssize_t count = ::write(fd, bytes + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<size_t>(count);
  }
  return true;
}

bool readAll(const std::string& path, std::string& contents, size_t maxBytes) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // fstat asks about the open descriptor rather than the path, so type and size belong to the very
  // file that is read below.
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    log(LogLevel::Error, "FileUtils: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // Checked before the resize, so a file that is too large costs no memory.
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    log(LogLevel::Error, "FileUtils: \"%s\" is %lld bytes, more than the %zu allowed", path.c_str(),
        static_cast<long long>(info.st_size), maxBytes);
    return false;
  }
  contents.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t count = ::read(file.get(), contents.data() + done, contents.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      log(LogLevel::Error, "FileUtils: cannot read \"%s\": %s", path.c_str(), std::strerror(errno));
      return false;
    }
    if (count == 0) break;  // the file shrank while we read it
    done += static_cast<size_t>(count);
  }
  // Cuts off the zero bytes that resize put in for data that did not arrive.
  contents.resize(done);
  return true;
}

}  // namespace

// The single empty search path resolves to the resource root itself, so lookups work before any
// path is added.
FileUtils::FileUtils()
    : resourceRoot_(withTrailingSlash(QUORVIN_DEFAULT_RESOURCE_ROOT)),
      writablePath_(defaultWritablePath()),
      searchPaths_{""} {}

FileUtils* FileUtils::getInstance() {
  // Created on first use and not deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static FileUtils* const instance = new FileUtils();
  return instance;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
  std::lock_guard lock(mutex_);
  resourceRoot_ = withTrailingSlash(path);
}

std::string FileUtils::getDefaultResourceRootPath() const {
  std::lock_guard lock(mutex_);
  return resourceRoot_;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::lock_guard lock(mutex_);
  const std::string entry = withTrailingSlash(path);
  // An entry already in the list keeps its place, even when the front is asked for. The slash was
  // added first, so "a" and "a/" count as the same entry.
  if (std::find(searchPaths_.begin(), searchPaths_.end(), entry) != searchPaths_.end()) return;
  searchPaths_.insert(front ? searchPaths_.begin() : searchPaths_.end(), entry);
}

// Reads resourceRoot_ without locking, so the caller holds mutex_. Relative entries are joined to
// the root at each lookup, so a new root also applies to paths added earlier.
std::string FileUtils::resolveSearchPath(const std::string& entry) const {
  return isAbsolutePath(entry) ? entry : resourceRoot_ + entry;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  paths.reserve(searchPaths_.size());
  for (const std::string& entry : searchPaths_) paths.push_back(resolveSearchPath(entry));
  return paths;
}

// An absolute name skips the search paths. Otherwise the first match wins, and access with F_OK
// accepts directories too, which is why isFileExist and readAll check the type themselves.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return std::string();
  if (isAbsolutePath(filename)) return ::access(filename.c_str(), F_OK) == 0 ? filename : std::string();
  for (const std::string& directory : getSearchPaths()) {
    std::string candidate = directory + filename;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
  }
  return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
  const std::string path = fullPathForFilename(filename);
  return !path.empty() && isRegularFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
  // The error_code overload reports trouble as false instead of throwing. Unlike
  // fullPathForFilename, the loop passes over a plain file of that name and goes on to the next
  // search path.
  std::error_code error;
  if (isAbsolutePath(path)) return fs::is_directory(path, error);
  for (const std::string& directory : getSearchPaths()) {
    if (fs::is_directory(directory + path, error)) return true;
  }
  return false;
}

bool FileUtils::isSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The <= lets a trailing slash be seen: "a/" leaves start at 2, equal to the size, and the empty
  // component there is refused, as is the one in "a//b". Only a whole ".." is refused, so "a..b"
  // passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "..") return false;
    start = end + 1;
  }
  return true;
}

void FileUtils::setWritablePath(const std::string& path) {
  std::lock_guard lock(mutex_);
  writablePath_ = withTrailingSlash(path);
}

std::string FileUtils::getWritablePath() const {
  std::lock_guard lock(mutex_);
  return writablePath_;
}

bool FileUtils::readFile(const std::string& filename, std::string& contents, size_t maxBytes) const {
  contents.clear();
  const std::string path = fullPathForFilename(filename);
  if (path.empty()) {
    log(LogLevel::Error, "FileUtils: \"%s\" not found", filename.c_str());
    return false;
  }
  return readAll(path, contents, maxBytes);
}

std::string FileUtils::getStringFromFile(const std::string& filename, size_t maxBytes) const {
  std::string contents;
  // A read that fails midway can leave a partly filled buffer. After this, an empty string means
  // either a failure or an empty file.
  if (!readFile(filename, contents, maxBytes)) contents.clear();
  return contents;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, size_t maxBytes) const {
  const std::string contents = getStringFromFile(filename, maxBytes);
  return std::vector<uint8_t>(contents.begin(), contents.end());
}

// An empty map is returned for a missing file, a parse failure and a root of another type, so the
// result alone does not tell these from an empty dict.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
  std::string contents;
  if (!readFile(filename, contents, PlistReader::kMaxBytes)) return ValueMap();
  Value root;
  if (!PlistReader::parse(contents, root, filename)) return ValueMap();
  // The type is checked before asValueMap is called on the root.
  if (root.getType() != Value::Type::Map) {
    log(LogLevel::Error, "PlistReader: the root of \"%s\" is not a dict", filename.c_str());
    return ValueMap();
  }
  return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
  std::string contents;
  if (!readFile(filename, contents, PlistReader::kMaxBytes)) return ValueVector();
  Value root;
  if (!PlistReader::parse(contents, root, filename)) return ValueVector();
  if (root.getType() != Value::Type::Vector) {
    log(LogLevel::Error, "PlistReader: the root of \"%s\" is not an array", filename.c_str());
    return ValueVector();
  }
  return std::move(root.asValueVector());
}

bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& fullPath) const {
  // O_TRUNC empties an existing file at once, so a write that fails later has already lost the old
  // contents; replaceFileContents keeps them until the new ones are complete.
  FileDescriptor file(::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) {
    log(LogLevel::Error, "FileUtils: cannot write \"%s\": %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  // Closed by hand because some file systems report a write error only at close, and the
  // destructor would drop it.
  if (!writeAll(file.get(), data, size) || !file.close()) {
    log(LogLevel::Error, "FileUtils: short write of %zu bytes to \"%s\": %s", size, fullPath.c_str(),
        std::strerror(errno));
    return false;
  }
  return true;
}

bool FileUtils::writeStringToFile(std::string_view text, const std::string& fullPath) const {
  return writeDataToFile(text.data(), text.size(), fullPath);
}

// Writes a temporary file and renames it over the target, so a reader of fullPath finds either the
// old contents or the new ones, not a mixture. The temporary lies in the same folder because
// rename does not work across file systems.
bool FileUtils::replaceFileContents(const void* data, size_t size, const std::string& fullPath) const {
  std::string temporary = fullPath + ".XXXXXX";
  // mkostemp replaces the X characters in the string itself, so temporary then holds the real name
  // that rename and unlink need.
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) {
    log(LogLevel::Error, "FileUtils: cannot create a file beside \"%s\": %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  // fsync comes before the rename, so the new name does not point at data that has yet to reach
  // the disk. mkostemp creates the file for its owner only, hence the fchmod to the mode
  // writeDataToFile asks for.
  const bool written = writeAll(file.get(), data, size) && ::fsync(file.get()) == 0 && ::fchmod(file.get(), 0644) == 0;
  if (!written || !file.close() || ::rename(temporary.c_str(), fullPath.c_str()) != 0) {
    log(LogLevel::Error, "FileUtils: cannot replace \"%s\": %s", fullPath.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool FileUtils::replaceFileContents(std::string_view text, const std::string& fullPath) const {
  return replaceFileContents(text.data(), text.size(), fullPath);
}

bool FileUtils::createDirectory(const std::string& path) const {
  std::error_code error;
  // The result is not used, as it is false for a directory that already existed; the check below
  // decides. That check has its own error_code so the reason for a failed creation is still there
  // to log.
  fs::create_directories(path, error);
  std::error_code checking;
  if (fs::is_directory(path, checking)) return true;
  log(LogLevel::Error, "FileUtils: cannot create the directory \"%s\": %s", path.c_str(), error.message().c_str());
  return false;
}

bool FileUtils::removeFile(const std::string& path) const {
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a directory is removed as a link, while
  // a real directory is refused.
  if (fs::is_directory(fs::symlink_status(path, error))) return false;
  if (!fs::remove(path, error)) {
    // remove also returns false when nothing was there; that leaves error clear and is not logged.
    if (error) log(LogLevel::Error, "FileUtils: cannot remove \"%s\": %s", path.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool FileUtils::removeDirectory(const std::string& path) const {
  // A link to a directory is not followed: only what is below `path` itself goes. A trailing '/'
  // would make the system follow a link, so it is dropped first.
  std::string directory = path;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(directory, error))) return false;
  fs::remove_all(directory, error);
  if (error) {
    log(LogLevel::Error, "FileUtils: cannot remove the directory \"%s\": %s", path.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const {
  // An existing file at newPath is replaced; a move to another file system fails.
  if (::rename(oldPath.c_str(), newPath.c_str()) == 0) return true;
  log(LogLevel::Error, "FileUtils: cannot rename \"%s\" to \"%s\": %s", oldPath.c_str(), newPath.c_str(),
      std::strerror(errno));
  return false;
}

int64_t FileUtils::getFileSize(const std::string& filename) const {
  const std::string path = fullPathForFilename(filename);
  struct stat info {};
  // -1 stands for a file that is missing or not regular, which keeps it apart from 0 for an empty
  // one.
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

}  // namespace engine
