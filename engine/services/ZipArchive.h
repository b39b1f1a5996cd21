#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct ZipGlobalInfo {
  uint64_t entryCount = 0;
};

struct ZipEntryInfo {
  std::string name;  // as stored; directory entries end in "/"
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;  // as declared by the central directory
  uint32_t crc = 0;

  bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

enum class ZipStep { Entry, End, Error };

// Reading access to a ZIP archive on minizip: the central directory entry by entry, and the bytes
// of the current entry. Every call reports failure; nothing is thrown.
class ZipArchive {
 public:
  // Names longer than this are refused as unreadable entry information.
  static constexpr size_t kMaxNameLength = 4096;

  static std::unique_ptr<ZipArchive> open(const std::string& path);  // null when unreadable
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool readGlobalInfo(ZipGlobalInfo& info);
  ZipStep goToFirstEntry();
  ZipStep goToNextEntry();
  bool readEntryInfo(ZipEntryInfo& info);

  bool openEntry();
  // Bytes read (> 0), 0 at the end of the entry, or a negative minizip error code.
  int readEntry(void* buffer, unsigned size);
  // Closes the current entry; false when it was read to its end and its CRC does not match.
  bool closeEntry();

 private:
  explicit ZipArchive(void* handle) : handle_(handle) {}

  void* handle_;
  bool entryOpen_ = false;
};

}  // namespace engine
