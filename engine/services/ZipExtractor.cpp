/*
 * Unpacks an archive in two passes over its central directory, so that a refused archive leaves
 * the destination untouched. extract() opens the archive and compares its entry count with the
 * limit, then checkArchive() judges every name and declared size, and only then does
 * writeEntries() create folders and hand each file to copyEntry(). Both passes move the same
 * ZipArchive cursor, so they cannot be interleaved. The first failure stops the work and travels
 * back in the ZipExtractResult; files written before it stay on disk.
 */
#include "engine/services/ZipExtractor.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/ZipArchive.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCopyBufferSize = 64 * 1024;

// Owns one descriptor for a file being written. An existing file is truncated, and O_NOFOLLOW
// makes the open fail when the last path component is a symbolic link, so the data cannot land
// where such a link points.
class OutputFile {
 public:
  explicit OutputFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)) {}
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }

  // 0 on success, else errno.
  int write(const char* data, size_t size) {
    // write() may take fewer bytes than it was given, so the loop advances by what was taken. An
    // interrupted call took nothing and is repeated.
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
    return 0;
  }

  int close() {
    // The member becomes -1 before the call, so the destructor does not close the same number
    // again, which another open may have received by then.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Names from an archive go into log lines: control characters are written as \xNN, so that a
// name cannot forge a line.
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      // Room for the four characters of an escape such as \x0a and the terminator.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Starts from a fresh result, so the counts of files and bytes written are back at zero in every
// failure.
ZipExtractResult failure(ZipExtractError error, std::string_view subject, int code = 0) {
  ZipExtractResult result;
  result.error = error;
  result.subject = printable(subject);
  result.code = code;
  return result;
}

// Compares whole components between slashes: for "..", the name "a/../b" matches and "a..b" does
// not. The component after the last slash is looked at too, so "a/.." matches.
bool hasComponent(std::string_view name, std::string_view component) {
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == component) return true;
    start = end + 1;
  }
  return false;
}

bool startsWithDriveLetter(std::string_view name) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return name.size() >= 2 && isLetter(name[0]) && name[1] == ':';
}

// First pass over the central directory: nothing is written until every entry is acceptable.
ZipExtractResult checkArchive(ZipArchive& archive, const ZipExtractOptions& options) {
  uint64_t entries = 0;
  uint64_t totalBytes = 0;
  ZipStep step = archive.goToFirstEntry();
  while (step == ZipStep::Entry) {
    ZipEntryInfo info;
    if (!archive.readEntryInfo(info)) return failure(ZipExtractError::EntryInfo, {});
    // Counts the entries really visited; extract() has compared only the number the archive
    // declares.
    if (++entries > options.maxEntries) return failure(ZipExtractError::TooManyEntries, info.name);
    const ZipExtractError nameError = ZipExtractor::checkEntryName(info.name, options.requiredFirstComponent);
    if (nameError != ZipExtractError::None) return failure(nameError, info.name);
    // Written as a subtraction because a sum with a huge declared size could wrap round.
    // totalBytes never exceeds the limit, so the difference cannot wrap: with a limit of 100 and
    // 90 used, a size of 11 is more than the remaining 10 and is refused.
    if (info.uncompressedSize > options.maxTotalBytes - totalBytes) {
      return failure(ZipExtractError::TooLarge, info.name);
    }
    totalBytes += info.uncompressedSize;
    step = archive.goToNextEntry();
  }
  // Also covers a failed step to the first entry, which skips the loop.
  if (step == ZipStep::Error) return failure(ZipExtractError::NextEntry, {});
  return {};
}

// Judges by what is at the path afterwards, because create_directories() also returns false for a
// directory that already exists. symlink_status() does not follow a link, so a symbolic link at
// the path itself counts as a failure.
bool ensureDirectory(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  return fs::is_directory(fs::symlink_status(path, error));
}

// Copies the current entry to target and reports only through result: counts grow on success, and
// a failure replaces the whole result. An early return leaves the entry open in the archive, which
// closes it on the next openEntry() or when destroyed. A partly written target is not removed.
void copyEntry(ZipArchive& archive, const ZipEntryInfo& info, const fs::path& target, std::vector<char>& buffer,
               ZipExtractResult& result) {
  if (!archive.openEntry()) {
    result = failure(ZipExtractError::OpenEntry, info.name);
    return;
  }
  OutputFile out(target);
  if (!out.isOpen()) {
    result = failure(ZipExtractError::OpenDestination, target.string(), errno);
    return;
  }
  uint64_t copied = 0;
  // Checked here as well as by minizip, which skips the check when it does not know the size.
  uLong crc = crc32(0, nullptr, 0);
  for (;;) {
    const int read = archive.readEntry(buffer.data(), static_cast<unsigned>(buffer.size()));
    if (read < 0) {
      result = failure(ZipExtractError::ReadEntry, info.name, read);
      return;
    }
    if (read == 0) break;
    copied += static_cast<uint64_t>(read);
    // Tested before the write, so no more than the declared size reaches the disk: if 10 bytes are
    // declared and the first read gives 12, nothing is written.
    if (copied > info.uncompressedSize) {
      result = failure(ZipExtractError::CorruptEntry, info.name);
      return;
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(read));
    if (const int error = out.write(buffer.data(), static_cast<size_t>(read))) {
      result = failure(ZipExtractError::WriteDestination, target.string(), error);
      return;
    }
  }
  // Closed here and not left to the destructor, because some write errors show up only at close
  // and the destructor would drop them.
  if (const int error = out.close()) {
    result = failure(ZipExtractError::WriteDestination, target.string(), error);
    return;
  }
  // More bytes than declared were refused in the loop, so a difference in size here means that the
  // entry ended early.
  if (!archive.closeEntry() || copied != info.uncompressedSize || crc != info.crc) {
    result = failure(ZipExtractError::CorruptEntry, info.name);
    return;
  }
  ++result.filesWritten;
  result.bytesWritten += copied;
}

// Second pass: the names were checked, so every path built here lies below the destination.
void writeEntries(ZipArchive& archive, const fs::path& destination, ZipExtractResult& result) {
  std::vector<char> buffer(kCopyBufferSize);
  // The first pass left the cursor at the end of the directory, so it has to be set back.
  ZipStep step = archive.goToFirstEntry();
  while (step == ZipStep::Entry) {
    ZipEntryInfo info;
    if (!archive.readEntryInfo(info)) {
      result = failure(ZipExtractError::EntryInfo, {});
      return;
    }
    // An absolute right-hand side would replace the destination in this operator, so the refusal
    // of a leading '/' in checkEntryName() must stay.
    const fs::path target = destination / info.name;
    if (info.isDirectory()) {
      if (!ensureDirectory(target)) {
        result = failure(ZipExtractError::CreateDirectory, target.string(), errno);
        return;
      }
    } else {
      // An archive need not list a folder before the files in it, so the parent is created for
      // each file when needed.
      const fs::path parent = target.parent_path();
      if (!fs::exists(parent)) log(LogLevel::Debug, "create directory %s", parent.c_str());
      if (!ensureDirectory(parent)) {
        result = failure(ZipExtractError::CreateDirectory, parent.string(), errno);
        return;
      }
      copyEntry(archive, info, target, buffer, result);
      // copyEntry() returns nothing; the result is the only sign that it failed.
      if (!result.ok()) return;
    }
    step = archive.goToNextEntry();
  }
  if (step == ZipStep::Error) result = failure(ZipExtractError::NextEntry, {});
}

}  // namespace

ZipExtractError ZipExtractor::checkEntryName(std::string_view name, std::string_view requiredFirstComponent) {
  // A NUL would cut the path short once it is passed on as a C string, so the file opened would
  // differ from the name checked.
  if (name.empty() || name.find('\0') != std::string_view::npos) return ZipExtractError::UnsafeEntryName;
  if (name.front() == '/' || startsWithDriveLetter(name)) return ZipExtractError::UnsafeEntryName;
  if (name.find('\\') != std::string_view::npos || hasComponent(name, "..")) {
    return ZipExtractError::UnsafeEntryName;
  }
  if (!requiredFirstComponent.empty()) {
    // The whole first component has to match, with a slash after it: for "teenpatti", the names
    // "teenpatti/" and "teenpatti/a" pass, while "teenpatti" and "teenpatti2/a" do not.
    const size_t slash = name.find('/');
    if (slash == std::string_view::npos || name.substr(0, slash) != requiredFirstComponent) {
      return ZipExtractError::OutsideRequiredFolder;
    }
  }
  return ZipExtractError::None;
}

ZipExtractResult ZipExtractor::extract(const std::string& archivePath, const std::string& destinationDirectory,
                                       const ZipExtractOptions& options) {
  std::unique_ptr<ZipArchive> archive = ZipArchive::open(archivePath);
  ZipExtractResult result;
  ZipGlobalInfo global;
  if (!archive) {
    result = failure(ZipExtractError::OpenArchive, archivePath);
  } else if (!archive->readGlobalInfo(global)) {
    result = failure(ZipExtractError::GlobalInfo, archivePath);
  } else if (global.entryCount == 0) {
    result = failure(ZipExtractError::NoEntries, archivePath);
  } else if (global.entryCount > options.maxEntries) {
    result = failure(ZipExtractError::TooManyEntries, archivePath);
  } else {
    log(LogLevel::Info, "start uncompressing");
    result = checkArchive(*archive, options);
  }
  // Comes after the check, so a refused archive does not even create the destination folder.
  if (result.ok() && !ensureDirectory(destinationDirectory)) {
    result = failure(ZipExtractError::CreateDirectory, destinationDirectory, errno);
  }
  if (result.ok()) writeEntries(*archive, destinationDirectory, result);
  if (result.ok()) {
    log(LogLevel::Info, "end uncompressing");
  } else {
    log(LogLevel::Warning, "%s", result.describe().c_str());
  }
  return result;
}

std::string ZipExtractResult::describe() const {
  // A longer message is cut to 511 characters by snprintf.
  char text[512];
  const char* s = subject.c_str();
  // Every enumerator needs a case that fills text, since the buffer has no initial content; a new
  // error code must be added here as well.
  switch (error) {
    case ZipExtractError::None:
      std::snprintf(text, sizeof text, "ok: %llu files, %llu bytes", static_cast<unsigned long long>(filesWritten),
                    static_cast<unsigned long long>(bytesWritten));
      break;
    case ZipExtractError::OpenArchive:
      std::snprintf(text, sizeof text, "can not open zip file %s", s);
      break;
    case ZipExtractError::GlobalInfo:
      std::snprintf(text, sizeof text, "can not read file global info of %s", s);
      break;
    case ZipExtractError::EntryInfo:
      std::snprintf(text, sizeof text, "can not read file info");
      break;
    case ZipExtractError::NextEntry:
      std::snprintf(text, sizeof text, "can not read next file");
      break;
    case ZipExtractError::NoEntries:
      std::snprintf(text, sizeof text, "no entries in %s", s);
      break;
    case ZipExtractError::TooManyEntries:
      std::snprintf(text, sizeof text, "too many entries in %s", s);
      break;
    case ZipExtractError::TooLarge:
      std::snprintf(text, sizeof text, "uncompressed size too large at %s", s);
      break;
    case ZipExtractError::UnsafeEntryName:
      std::snprintf(text, sizeof text, "unsafe entry name %s", s);
      break;
    case ZipExtractError::OutsideRequiredFolder:
      std::snprintf(text, sizeof text, "entry %s lies outside the pack folder", s);
      break;
    case ZipExtractError::CreateDirectory:
      std::snprintf(text, sizeof text, "can not create directory %s", s);
      break;
    case ZipExtractError::OpenEntry:
      std::snprintf(text, sizeof text, "can not open file %s", s);
      break;
    case ZipExtractError::OpenDestination:
      std::snprintf(text, sizeof text, "can not open destination file %s", s);
      break;
    case ZipExtractError::ReadEntry:
      std::snprintf(text, sizeof text, "can not read zip file %s, error code is %d", s, code);
      break;
    case ZipExtractError::WriteDestination:
      std::snprintf(text, sizeof text, "can not write destination file %s, error code is %d", s, code);
      break;
    case ZipExtractError::CorruptEntry:
      std::snprintf(text, sizeof text, "corrupt entry %s (size or crc)", s);
      break;
  }
  return text;
}

}  // namespace engine
