#include "engine/services/ZipArchive.h"

#include <unzip.h>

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

bool ZipArchive::readEntryInfo(ZipEntryInfo& info) {
  unz_file_info64 raw{};
  if (unzGetCurrentFileInfo64(handle_, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (raw.size_filename > kMaxNameLength) return false;
  // The buffer is one longer than the name so that minizip's terminator never cuts it.
  std::vector<char> name(raw.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(handle_, &raw, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  info.name.assign(name.data(), raw.size_filename);
  info.compressedSize = raw.compressed_size;
  info.uncompressedSize = raw.uncompressed_size;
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
