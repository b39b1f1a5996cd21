#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class ZipExtractError {
  None,
  OpenArchive,
  GlobalInfo,
  EntryInfo,
  NextEntry,
  NoEntries,
  TooManyEntries,
  TooLarge,
  UnsafeEntryName,
  OutsideRequiredFolder,
  CreateDirectory,
  OpenEntry,
  OpenDestination,
  ReadEntry,
  WriteDestination,
  CorruptEntry,
};

struct ZipExtractOptions {
  // When set, every entry must lie below the folder of this name ("teenpatti" allows
  // "teenpatti/..." only).
  std::string requiredFirstComponent;
  uint64_t maxEntries = 10'000;
  uint64_t maxTotalBytes = 256ull << 20;  // uncompressed, over all entries
};

struct ZipExtractResult {
  ZipExtractError error = ZipExtractError::None;
  std::string subject;  // the archive, entry or file the error is about
  int code = 0;         // the minizip or errno code of the failure, when there is one
  uint64_t filesWritten = 0;
  uint64_t bytesWritten = 0;

  bool ok() const { return error == ZipExtractError::None; }
  std::string describe() const;
};

// Unpacks a ZIP archive below a directory. The whole central directory is checked first (names,
// entry count, declared sizes); nothing is written unless every entry passes. While writing, an
// entry that inflates beyond its declared size or fails its CRC is an error, and so is every
// failed read, write or close.
class ZipExtractor {
 public:
  static ZipExtractResult extract(const std::string& archivePath, const std::string& destinationDirectory,
                                  const ZipExtractOptions& options = {});

  // None for a name that stays below the destination: relative, no drive letter, no backslash,
  // no ".." component, no NUL, and below the required folder when one is given.
  static ZipExtractError checkEntryName(std::string_view name, std::string_view requiredFirstComponent = {});
};

}  // namespace engine
