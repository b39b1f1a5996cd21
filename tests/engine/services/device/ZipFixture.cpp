/*
 * Implements the helpers with which the ZIP tests make their archives and look at the files that
 * come out. ZipBuilder only collects entries until write replays them through minizip, and bytes
 * goes through write and a TempDir to return the same archive as a string. Ordinary entries are
 * compressed by minizip itself; those with a false size are deflated here and passed in raw, so
 * that the size can be chosen freely. Failures to create an archive or a directory are recorded as
 * test failures and not thrown.
 */
#include "ZipFixture.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace testing_zip {

namespace fs = std::filesystem;

ZipBuilder& ZipBuilder::add(std::string name, std::string content) {
  entries_.push_back({std::move(name), std::move(content)});
  return *this;
}

ZipBuilder& ZipBuilder::addWithDeclaredSize(std::string name, std::string content, uint64_t declaredSize) {
  entries_.push_back({std::move(name), std::move(content), true, declaredSize});
  return *this;
}

namespace {

// Raw deflate (no zlib header), as ZIP stores it.
std::string deflateRaw(const std::string& input) {
  z_stream stream{};
  // The negative window size is what tells zlib to leave out its header and trailer.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size for the settings just made, so the single deflate call
  // with Z_FINISH below can complete without a loop.
  std::string out(deflateBound(&stream, input.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

void ZipBuilder::write(const fs::path& path) const {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) {
    ADD_FAILURE() << "cannot create " << path;
    return;
  }
  for (const Entry& entry : entries_) {
    zip_fileinfo info{};
    if (entry.lie) {
      // The last argument, 1, selects raw mode: minizip stores the bytes as they come and does not
      // work out size or CRC, so both must be supplied on closing.
      zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                           Z_BEST_COMPRESSION, 1);
      const std::string compressed = deflateRaw(entry.content);
      zipWriteInFileInZip(zip, compressed.data(), static_cast<unsigned>(compressed.size()));
      const uLong crc =
          crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size()));
      // The CRC matches the real content, which leaves the declared size as the only false
      // statement about the entry.
      zipCloseFileInZipRaw(zip, static_cast<uLong>(entry.declaredSize), crc);
    } else {
      zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
      zipCloseFileInZip(zip);
    }
  }
  // Closing writes the central directory and the end record, without which readers cannot open the
  // archive.
  zipClose(zip, nullptr);
}

std::string ZipBuilder::bytes() const {
  TempDir dir;
  // The writer works on a path, so the archive takes a detour through a file. The string is read
  // before dir is destroyed and the file removed.
  write(dir.path() / "a.zip");
  return readFile(dir.path() / "a.zip");
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quorvin-device-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
  // the real name afterwards.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // The overload with an error code does not throw on a file system error; an exception leaving a
  // destructor would end the whole test program.
  fs::remove_all(path_, error);
}

// A file that cannot be opened reads as an empty string, so comparing with empty content does not
// prove that the file exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> listTree(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.push_back(fs::relative(entry.path(), root).string());
  }
  // The iterator visits entries in no specified order, so the list is sorted to be comparable.
  // Directories are in it as well as files.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace testing_zip
