#include "engine/services/ZipArchive.h"

#include <unzip.h>

#include <cstdint>
#include <vector>

namespace engine {

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path) {
  unzFile handle = unzOpen64(path.c_str());
  if (!handle) return nullptr;
  return std::unique_ptr<ZipArchive>(new ZipArchive(handle));
}

ZipArchive::~ZipArchive() {
  if (entryOpen_) unzCloseCurrentFile(handle_);
  unzClose(handle_);
}

bool ZipArchive::readGlobalInfo(ZipGlobalInfo& info) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(handle_, &global) != UNZ_OK) return false;
  info.entryCount = global.number_entry;
  return true;
}

ZipStep ZipArchive::goToFirstEntry() {
  ZipGlobalInfo global;
  if (!readGlobalInfo(global)) return ZipStep::Error;
  if (global.entryCount == 0) return ZipStep::End;
  return unzGoToFirstFile(handle_) == UNZ_OK ? ZipStep::Entry : ZipStep::Error;
}

ZipStep ZipArchive::goToNextEntry() {
  const int result = unzGoToNextFile(handle_);
  if (result == UNZ_OK) return ZipStep::Entry;
  return result == UNZ_END_OF_LIST_OF_FILE ? ZipStep::End : ZipStep::Error;
}

namespace {

constexpr uint64_t kZip64Marker = 0xffffffff;

uint64_t readLittleEndian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The 64-bit sizes of an entry whose central record says 0xffffffff, from its zip64 extra field
// (header 0x0001: the uncompressed size, then the compressed size, each only when its 32-bit field
// is the marker). The linked minizip does not apply them itself. False when the field is missing
// or too short for what it must hold.
bool applyZip64Sizes(const std::vector<unsigned char>& extra, uint64_t& uncompressed, uint64_t& compressed) {
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint64_t id = readLittleEndian(&extra[at], 2);
    const size_t length = readLittleEndian(&extra[at + 2], 2);
    const size_t data = at + 4;
    if (data + length > extra.size()) return false;
    if (id == 0x0001) {
      size_t read = 0;
      for (uint64_t* size : {&uncompressed, &compressed}) {
        if (*size != kZip64Marker) continue;
        if (read + 8 > length) return false;
        *size = readLittleEndian(&extra[data + read], 8);
        read += 8;
      }
      return true;
    }
    at = data + length;
  }
  return false;
}

}  // namespace

bool ZipArchive::readEntryInfo(ZipEntryInfo& info) {
  unz_file_info64 raw{};
  if (unzGetCurrentFileInfo64(handle_, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (raw.size_filename > kMaxNameLength) return false;
  // The buffer is one longer than the name so that minizip's terminator never cuts it.
  std::vector<char> name(raw.size_filename + 1, '\0');
  std::vector<unsigned char> extra(raw.size_file_extra);  // at most 65535 bytes
  if (unzGetCurrentFileInfo64(handle_, &raw, name.data(), name.size(), extra.data(), extra.size(), nullptr, 0) !=
      UNZ_OK) {
    return false;
  }
  info.name.assign(name.data(), raw.size_filename);
  info.compressedSize = raw.compressed_size;
  info.uncompressedSize = raw.uncompressed_size;
  if ((info.uncompressedSize == kZip64Marker || info.compressedSize == kZip64Marker) &&
      !applyZip64Sizes(extra, info.uncompressedSize, info.compressedSize)) {
    return false;
  }
  info.crc = static_cast<uint32_t>(raw.crc);
  return true;
}

bool ZipArchive::openEntry() {
  if (entryOpen_) closeEntry();
  entryOpen_ = unzOpenCurrentFile(handle_) == UNZ_OK;
  return entryOpen_;
}

int ZipArchive::readEntry(void* buffer, unsigned size) {
  if (!entryOpen_) return UNZ_PARAMERROR;
  return unzReadCurrentFile(handle_, buffer, size);
}

bool ZipArchive::closeEntry() {
  if (!entryOpen_) return true;
  entryOpen_ = false;
  return unzCloseCurrentFile(handle_) == UNZ_OK;
}

}  // namespace engine
