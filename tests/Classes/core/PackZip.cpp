/*
 * Builds a ZIP archive with minizip, one entry at a time: open, write whole, close. After the
 * first error ok skips the remaining entry calls.
 */
#include "PackZip.h"

#include <zip.h>

namespace core_test {

bool writePackZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const auto& [name, contents] : entries) {
    zip_fileinfo info{};
    ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  // zipClose comes first in the condition so that it runs, and releases the archive, even after a
  // failed entry.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace core_test
