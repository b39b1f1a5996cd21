/*
 * Packs files into a ZIP through minizip, reading each source whole and adding it in the order
 * given. The archive is built under a temporary name and renamed only after it has been closed
 * without error, so a failure before that leaves an existing archive as it was. The ".part" file
 * stays behind in that case.
 */
#include "tools/assetgen/ZipWriter.h"

#include <zip.h>

#include <system_error>

#include "engine/base/Log.h"
#include "tools/assetgen/Files.h"

namespace assetgen {
namespace {

struct ZipHandle {
  zipFile file = nullptr;
  ~ZipHandle() {
    // Closes the archive on the early returns of write, where nobody looks at the result any more.
    if (file) zipClose(file, nullptr);
  }
};

}  // namespace

bool ZipWriter::write(const std::filesystem::path& archive, const std::vector<Entry>& entries) {
  std::error_code error;
  std::filesystem::create_directories(archive.parent_path(), error);
  const std::filesystem::path temporary = archive.string() + ".part";
  {
    ZipHandle zip;
    zip.file = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip.file) {
      engine::log(engine::LogLevel::Error, "cannot create %s", temporary.c_str());
      return false;
    }
    for (const Entry& entry : entries) {
      std::string bytes;
      if (!readFile(entry.source, bytes)) {
        engine::log(engine::LogLevel::Error, "cannot read %s", entry.source.c_str());
        return false;
      }
      zip_fileinfo info{};
      // The fields are seconds, minutes, hours, day, month and year, with the month counted from
      // 0. Taking the file's own time here would change the archive whenever a source is merely
      // touched.
      info.tmz_date = {0, 0, 12, 1, 0, 2024};
      if (zipOpenNewFileInZip64(zip.file, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, bytes.size() > 0xffffffffu) != ZIP_OK ||
          zipWriteInFileInZip(zip.file, bytes.data(), unsigned(bytes.size())) != ZIP_OK ||
          zipCloseFileInZip(zip.file) != ZIP_OK) {
        engine::log(engine::LogLevel::Error, "cannot add %s to %s", entry.name.c_str(), archive.c_str());
        return false;
      }
    }
    if (zipClose(zip.file, nullptr) != ZIP_OK) return false;
    // Clearing the pointer keeps the destructor from closing the archive a second time.
    zip.file = nullptr;
  }
  // Has to come after the block above, when the file is complete and closed. The call sets error
  // afresh, so the return value speaks for the rename alone.
  std::filesystem::rename(temporary, archive, error);
  return !error;
}

}  // namespace assetgen
