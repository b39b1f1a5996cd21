// Unpacking an asset pack, and writing a crash dump of this process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <ucontext.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/MinidumpWriter.h"
#include "engine/services/ZipExtractor.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  // mkdtemp writes the finished name over the six X characters in place, so the pattern has to be
  // a writable string, which is then returned as the path.
  std::string pattern = (fs::temp_directory_path() / "quorvin-bench-device-XXXXXX").string();
  return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
}

// A pack like the game's: a folder of sheets and sounds, partly compressible.
void writePack(const fs::path& path, int files, size_t fileBytes) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  std::string content(fileBytes, '\0');
  // Every third byte keeps only its low four bits, the others all eight, which gives deflate
  // something to gain but not much: i = 1 gives 0x9e, while i = 3 gives 0xda cut down to 0x0a.
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>((i * 2654435761u) >> 24 & (i % 3 ? 0xff : 0x0f));
  for (int i = 0; i < files; ++i) {
    const std::string name = "pack/sheet_" + std::to_string(i) + ".png";
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the archive's central directory, without which a reader cannot find the
  // entries.
  zipClose(zip, nullptr);
}

void BM_ExtractPack(benchmark::State& state) {
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
  const fs::path dir = scratch();
  const int files = static_cast<int>(state.range(0));
  const size_t fileBytes = static_cast<size_t>(state.range(1));
  writePack(dir / "pack.zip", files, fileBytes);
  engine::ZipExtractOptions options;
  // Matches the "pack/" that writePack puts in front of each entry name.
  options.requiredFirstComponent = "pack";
  for (auto _ : state) {
    const auto result = engine::ZipExtractor::extract((dir / "pack.zip").string(), (dir / "out").string(), options);
    if (!result.ok()) state.SkipWithError(result.describe().c_str());
  }
  // Counts unpacked bytes, not the size of the zip: 100 files of 16 KiB make 1,638,400 bytes an
  // iteration.
  state.SetBytesProcessed(state.iterations() * files * static_cast<int64_t>(fileBytes));
  fs::remove_all(dir);
  engine::setLogSink({});
}
BENCHMARK(BM_ExtractPack)->Args({100, 16 << 10})->Args({20, 1 << 20})->Unit(benchmark::kMillisecond);

// The whole dump as the signal handler writes it, from a context taken here.
void BM_WriteMinidump(benchmark::State& state) {
  const fs::path dir = scratch();
  engine::MinidumpWriter writer;
  ucontext_t context{};
  // No signal is raised: the registers are those of this call, and the siginfo carries only the
  // signal number.
  getcontext(&context);
  siginfo_t info{};
  info.si_signo = SIGSEGV;
  const fs::path path = dir / "bench.dmp";
  for (auto _ : state) {
    // O_TRUNC empties the file on each pass, so the size read after the loop is that of one dump.
    // Opening and closing are part of the time.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (!writer.write(fd, SIGSEGV, info, context, gettid())) state.SkipWithError("dump not written");
    close(fd);
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(path));
  fs::remove_all(dir);
}
BENCHMARK(BM_WriteMinidump)->Unit(benchmark::kMicrosecond);

}  // namespace
