/*
 * Runs ZipExtractor and ZipArchive against archives made on the spot and checks both the reported
 * error and what lands on disk. The usual path is to write an archive into a TempDir with
 * ZipBuilder or writeFile, extract it into an out directory beside it, then look at the result
 * through readFile or listTree. Because archive and output share one temporary root, a listing of
 * that root also shows files that ended up next to the output directory. Entry names are checked
 * directly through checkEntryName as well, with no archive involved. The full-disk test forks,
 * since the limit it sets must not reach the process that runs the other tests.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "ZipFixture.h"
#include "engine/services/ZipArchive.h"
#include "engine/services/ZipExtractor.h"

namespace {

namespace fs = std::filesystem;
using engine::ZipExtractError;
using engine::ZipExtractor;
using testing_zip::listTree;
using testing_zip::readFile;
using testing_zip::TempDir;
using testing_zip::ZipBuilder;

// The defaults, 10,000 entries and 256 MiB (256 << 20 bytes), lie far above what the archives here
// need, so a test meets a cap only by passing or setting a smaller one.
engine::ZipExtractOptions limits(std::string folder, uint64_t maxEntries = 10'000, uint64_t maxBytes = 256ull << 20) {
  engine::ZipExtractOptions options;
  options.requiredFirstComponent = std::move(folder);
  options.maxEntries = maxEntries;
  options.maxTotalBytes = maxBytes;
  return options;
}

// The name is a std::string and not a C string because one case holds a NUL byte in the middle.
struct NameCase {
  std::string name;
  std::string requiredFolder;
  ZipExtractError expected;
};

// Dots are judged by whole path component: "..a", "..b" and "b.." pass, while a component that is
// exactly ".." fails even in "a/..", which would not leave the destination. The folder rule goes
// by component too, so "packs/x.png" is not below "pack", and a plain "pack" is refused where
// "pack/" is accepted. "pack/../x.png" starts in the right folder but climbs out of it, and must
// report UnsafeEntryName rather than OutsideRequiredFolder.
TEST(ZipExtractor, ChecksEveryEntryNameAgainstEscapingTheDestination) {
  // The explicit length 7 keeps the whole name: a, NUL, slash, two dots, slash, x. Built from the
  // literal alone, the string would end at the NUL and become "a", which is a valid name.
  const NameCase cases[] = {
      {"a.txt", "", ZipExtractError::None},
      {"dir/", "", ZipExtractError::None},
      {"dir/sub/b.png", "", ZipExtractError::None},
      {"..a/b", "", ZipExtractError::None},
      {"a/..b", "", ZipExtractError::None},
      {"a/b..", "", ZipExtractError::None},
      {"", "", ZipExtractError::UnsafeEntryName},
      {"/etc/passwd", "", ZipExtractError::UnsafeEntryName},
      {"C:/windows", "", ZipExtractError::UnsafeEntryName},
      {"c:evil", "", ZipExtractError::UnsafeEntryName},
      {"a\\b", "", ZipExtractError::UnsafeEntryName},
      {"..\\evil", "", ZipExtractError::UnsafeEntryName},
      {"..", "", ZipExtractError::UnsafeEntryName},
      {"../evil", "", ZipExtractError::UnsafeEntryName},
      {"a/../../evil", "", ZipExtractError::UnsafeEntryName},
      {"a/..", "", ZipExtractError::UnsafeEntryName},
      {"a/../", "", ZipExtractError::UnsafeEntryName},
      {std::string("a\0/../x", 7), "", ZipExtractError::UnsafeEntryName},
      {"pack/x.png", "pack", ZipExtractError::None},
      {"pack/", "pack", ZipExtractError::None},
      {"pack", "pack", ZipExtractError::OutsideRequiredFolder},
      {"packs/x.png", "pack", ZipExtractError::OutsideRequiredFolder},
      {"other/pack/x.png", "pack", ZipExtractError::OutsideRequiredFolder},
      {"pack/../x.png", "pack", ZipExtractError::UnsafeEntryName},
  };
  for (const NameCase& c : cases) {
    // checkEntryName takes only the two strings, so the names are tested without touching the
    // disk.
    EXPECT_EQ(ZipExtractor::checkEntryName(c.name, c.requiredFolder), c.expected)
        << "name '" << c.name << "' below '" << c.requiredFolder << "'";
  }
}

TEST(ZipExtractor, UnpacksFilesAndDirectoriesWithTheirBytes) {
  TempDir dir;
  std::string big(300'000, '\0');
  // The pattern repeats every 251 bytes. No power-of-two buffer size is a multiple of that, so a
  // dropped or repeated buffer would change the content and fail the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
  // There is no entry for pack/deep/ or pack/deep/er/, so the extractor has to create the parents
  // of b.bin by itself.
  ZipBuilder()
      .add("pack/", "")
      .add("pack/empty/", "")
      .add("pack/a.txt", "hello")
      .add("pack/deep/er/b.bin", big)
      .add("pack/zero.txt", "")
      .write(dir.path() / "pack.zip");

  const auto result = ZipExtractor::extract(dir.path() / "pack.zip", dir.path() / "out", limits("pack"));

  ASSERT_TRUE(result.ok()) << result.describe();
  // Directory entries do not count as files: a.txt, b.bin and zero.txt make three, and their bytes
  // add up to 5 + 300,000 + 0.
  EXPECT_EQ(result.filesWritten, 3u);
  EXPECT_EQ(result.bytesWritten, 5u + big.size());
  EXPECT_EQ(readFile(dir.path() / "out/pack/a.txt"), "hello");
  EXPECT_EQ(readFile(dir.path() / "out/pack/deep/er/b.bin"), big);
  EXPECT_TRUE(fs::is_directory(dir.path() / "out/pack/empty"));
  EXPECT_EQ(fs::file_size(dir.path() / "out/pack/zero.txt"), 0u);
}

TEST(ZipArchive, IteratesEntriesAndReadsThemInArchiveOrder) {
  TempDir dir;
  ZipBuilder().add("d/", "").add("d/one", "1111").add("two", "22").write(dir.path() / "a.zip");
  auto archive = engine::ZipArchive::open(dir.path() / "a.zip");
  ASSERT_TRUE(archive);
  engine::ZipGlobalInfo global;
  ASSERT_TRUE(archive->readGlobalInfo(global));
  EXPECT_EQ(global.entryCount, 3u);

  std::vector<std::string> seen;
  // The loop stops at any step other than Entry, whether that is the end or an error. The
  // comparison of seen after the loop is what catches a walk that stopped too early.
  for (auto step = archive->goToFirstEntry(); step == engine::ZipStep::Entry; step = archive->goToNextEntry()) {
    engine::ZipEntryInfo info;
    ASSERT_TRUE(archive->readEntryInfo(info));
    std::string text = info.name + (info.isDirectory() ? "=dir" : "=");
    if (!info.isDirectory()) {
      ASSERT_TRUE(archive->openEntry());
      // The buffer is smaller than the four bytes of d/one, so that entry takes at least two
      // readEntry calls and the pieces must join up in order.
      char buffer[3];
      for (int n; (n = archive->readEntry(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
      EXPECT_TRUE(archive->closeEntry());
    }
    seen.push_back(text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"d/=dir", "d/one=1111", "two=22"}));
  EXPECT_FALSE(engine::ZipArchive::open(dir.path() / "missing.zip"));
}

// The archive is kept as a builder and written to disk only when its case runs, into that case's
// own directory.
struct HostileCase {
  const char* what;
  ZipBuilder archive;
  engine::ZipExtractOptions options;
  ZipExtractError expected;
};

// Each archive opens with a harmless entry: the check of the whole directory must come first, so
// not even that entry may be written.
TEST(ZipExtractor, RefusesHostileArchivesBeforeWritingAnything) {
  const std::string zeros(2 << 20, '\0');
  // The size cases go over by different routes. The bomb alone declares 2 MiB against a cap of 1
  // MiB, though it compresses to a small file. The two 600-byte entries each fit under 1000 and
  // only their sum, 1200, exceeds it, so the cap has to apply to a running total. Four entries
  // against a limit of 3 do the same for the count.
  HostileCase cases[] = {
      {"traversal", ZipBuilder().add("ok.txt", "x").add("../evil.txt", "x"), {}, ZipExtractError::UnsafeEntryName},
      {"deep traversal",
       ZipBuilder().add("ok.txt", "x").add("a/b/../../../evil.txt", "x"),
       {},
       ZipExtractError::UnsafeEntryName},
      {"absolute",
       ZipBuilder().add("ok.txt", "x").add("/tmp/quorvin-evil.txt", "x"),
       {},
       ZipExtractError::UnsafeEntryName},
      {"backslash", ZipBuilder().add("ok.txt", "x").add("..\\evil.txt", "x"), {}, ZipExtractError::UnsafeEntryName},
      {"drive letter", ZipBuilder().add("ok.txt", "x").add("C:evil.txt", "x"), {}, ZipExtractError::UnsafeEntryName},
      {"outside the pack folder", ZipBuilder().add("pack/ok.txt", "x").add("evil.txt", "x"), limits("pack"),
       ZipExtractError::OutsideRequiredFolder},
      {"too many entries", ZipBuilder().add("1", "").add("2", "").add("3", "").add("4", ""), limits("", 3),
       ZipExtractError::TooManyEntries},
      {"bomb over the size cap", ZipBuilder().add("ok.txt", "x").add("bomb", zeros), limits("", 10, 1 << 20),
       ZipExtractError::TooLarge},
      {"sizes adding up over the cap", ZipBuilder().add("a", std::string(600, 'a')).add("b", std::string(600, 'b')),
       limits("", 10, 1000), ZipExtractError::TooLarge},
  };
  for (HostileCase& c : cases) {
    TempDir dir;
    c.archive.write(dir.path() / "in.zip");
    const auto result = ZipExtractor::extract(dir.path() / "in.zip", dir.path() / "out", c.options);
    EXPECT_EQ(result.error, c.expected) << c.what << ": " << result.describe();
    // Finding in.zip alone means that not even the out directory was created, and also that
    // nothing climbed into the directory above it.
    EXPECT_EQ(listTree(dir.path()), std::vector<std::string>{"in.zip"}) << c.what;
  }
  // The absolute name points outside the temporary directory, where listTree cannot see it, so it
  // is checked separately. A file of that name already present before the run would fail this line
  // too.
  EXPECT_FALSE(fs::exists("/tmp/quorvin-evil.txt"));
}

// The declared size is what the check before extraction can see, so 100 passes the cap although
// the data inflates to 4 MiB. The lie can only come to light while the data is being unpacked,
// which is why the error is CorruptEntry and not TooLarge.
TEST(ZipExtractor, AnEntryThatInflatesPastItsDeclaredSizeIsCorrupt) {
  TempDir dir;
  ZipBuilder().addWithDeclaredSize("bomb", std::string(4 << 20, '\0'), 100).write(dir.path() / "liar.zip");
  const auto result = ZipExtractor::extract(dir.path() / "liar.zip", dir.path() / "out");
  EXPECT_EQ(result.error, ZipExtractError::CorruptEntry) << result.describe();
  // Output must stop at the declared size and not run on to the end of the data. This overload of
  // file_size throws for a missing file, so the line also requires that out/bomb was created.
  EXPECT_LE(fs::file_size(dir.path() / "out/bomb"), 100u);

  // The opposite lie: ten real bytes against a declared 1000. Any error will do here, as the test
  // does not fix which one is reported.
  ZipBuilder().addWithDeclaredSize("short", "ten bytes!", 1000).write(dir.path() / "short.zip");
  EXPECT_FALSE(ZipExtractor::extract(dir.path() / "short.zip", dir.path() / "out2").ok());
}

// As Info-ZIP's "zip -fz" writes a pack: the central record's sizes are 0xffffffff and the real
// ones are in the zip64 extra field. One stored entry, "teenpatti/a.txt" holding "hello\n".
const std::string kZip64Pack(
    "\x50\x4b\x03\x04\x2d\x00\x00\x00\x00\x00\xb9\x69\x98\x5d\x20\x30\x3a\x36\xff\xff\xff\xff\xff\xff"
    "\xff\xff\x0f\x00\x14\x00\x74\x65\x65\x6e\x70\x61\x74\x74\x69\x2f\x61\x2e\x74\x78\x74\x01\x00\x10"
    "\x00\x06\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x68\x65\x6c\x6c\x6f\x0a\x50"
    "\x4b\x01\x02\x1e\x03\x2d\x00\x00\x00\x00\x00\xb9\x69\x98\x5d\x20\x30\x3a\x36\x06\x00\x00\x00\xff"
    "\xff\xff\xff\x0f\x00\x0c\x00\x00\x00\x00\x00\x01\x00\x00\x00\xa4\x81\x00\x00\x00\x00\x74\x65\x65"
    "\x6e\x70\x61\x74\x74\x69\x2f\x61\x2e\x74\x78\x74\x01\x00\x08\x00\x06\x00\x00\x00\x00\x00\x00\x00"
    "\x50\x4b\x06\x06\x2c\x00\x00\x00\x00\x00\x00\x00\x1e\x03\x2d\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x49\x00\x00\x00\x00\x00\x00\x00"
    "\x47\x00\x00\x00\x00\x00\x00\x00\x50\x4b\x06\x07\x00\x00\x00\x00\x90\x00\x00\x00\x00\x00\x00\x00"
    "\x01\x00\x00\x00\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00\x49\x00\x00\x00\xff\xff\xff\xff"
    "\x00\x00",
    242);

// If 0xffffffff were taken as the real size, the entry would count as almost 4 GiB and break the
// default cap of 256 MiB, so a successful extraction shows that the extra field was read.
TEST(ZipExtractor, ReadsTheSizesOfZip64EntriesAndStillChecksThem) {
  TempDir dir;
  testing_zip::writeFile(dir.path() / "p64.zip", kZip64Pack);
  auto result = ZipExtractor::extract(dir.path() / "p64.zip", dir.path() / "out", limits("teenpatti"));
  ASSERT_TRUE(result.ok()) << result.describe();
  EXPECT_EQ(readFile(dir.path() / "out/teenpatti/a.txt"), "hello\n");

  engine::ZipExtractOptions small = limits("teenpatti");
  // The content is six bytes long, so a cap of 5 is one too few and proves that the zip64 size is
  // held against the limit as well.
  small.maxTotalBytes = 5;
  EXPECT_EQ(ZipExtractor::extract(dir.path() / "p64.zip", dir.path() / "out2", small).error, ZipExtractError::TooLarge);

  // Minizip skips its CRC check when it does not know an entry's size: the extractor's own holds.
  std::string damaged = kZip64Pack;
  // The data is stored uncompressed, so changing one letter leaves every size and header valid.
  // Only the CRC can tell "jello" from "hello".
  damaged[damaged.find("hello")] = 'j';
  testing_zip::writeFile(dir.path() / "bad.zip", damaged);
  result = ZipExtractor::extract(dir.path() / "bad.zip", dir.path() / "out3", limits("teenpatti"));
  EXPECT_EQ(result.error, ZipExtractError::CorruptEntry) << result.describe();
}

// Each damaged variant is derived from one good archive. The tests ask only for some failure with
// a description, because the same damage may be noticed at different stages.
TEST(ZipExtractor, ReportsDamagedArchivesAsFailures) {
  TempDir dir;
  std::string content(20'000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * i) % 253);
  const std::string good = ZipBuilder().add("pack/a.bin", content).add("pack/b.txt", "bee").bytes();

  std::string badDirectory = good;
  // "PK\1\2" is the signature that starts a central directory record. The first one is overwritten
  // with the same number of bytes, so the offsets in the rest of the archive stay right.
  badDirectory.replace(badDirectory.find("PK\1\2"), 4, "XXXX");
  std::string badData = good;
  for (size_t i = 200; i < 260; ++i) badData[i] = static_cast<char>(~badData[i]);

  // The end record of an archive without a comment is 22 bytes long. Cutting 40 bytes therefore
  // removes it and the last 18 bytes of the central directory, while cutting 5 leaves an
  // incomplete end record.
  const std::pair<const char*, std::string> damaged[] = {
      {"empty file", ""},
      {"not a zip", "just some text, no archive at all"},
      {"corrupt central directory", badDirectory},
      {"corrupt compressed data", badData},
      {"cut in the data", good.substr(0, good.size() / 3)},
      {"cut in the central directory", good.substr(0, good.size() - 40)},
      {"cut in the end record", good.substr(0, good.size() - 5)},
  };
  for (const auto& [what, bytes] : damaged) {
    TempDir work;
    testing_zip::writeFile(work.path() / "in.zip", bytes);
    const auto result = ZipExtractor::extract(work.path() / "in.zip", work.path() / "out");
    EXPECT_FALSE(result.ok()) << what;
    EXPECT_FALSE(result.describe().empty());
    // Damaged data may show up only after unpacking has begun, so unlike in the hostile cases
    // leftovers under out are allowed, but nothing beside it.
    for (const std::string& path : listTree(work.path())) {
      EXPECT_TRUE(path == "in.zip" || path.starts_with("out")) << what << " wrote " << path;
    }
  }
}

TEST(ZipExtractor, ReportsAFullDiskAsAWriteError) {
  TempDir dir;
  ZipBuilder().add("big.bin", std::string(64 * 1024, 'z')).write(dir.path() / "in.zip");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The limit is set in a child because it holds for a whole process, and one that lowers its hard
  // limit cannot normally raise it again. in.zip is written before the fork and so is not
  // affected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file-size limit stands in for a full file system; without the signal, write fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = ZipExtractor::extract(dir.path() / "in.zip", dir.path() / "out");
    // A failed expectation in the child would not reach the parent's test result, so the child
    // sends the two numbers through the pipe and the parent checks them.
    const int report[2] = {static_cast<int>(result.error), result.code};
    (void)!write(pipeFds[1], report, sizeof report);
    // _exit skips destructors and exit handlers. A normal exit could run the test framework's
    // cleanup a second time, and returning from the test would delete the directory the parent
    // still uses.
    _exit(0);
  }
  // The parent has to close its own write end before reading. Otherwise a child that died without
  // reporting would leave read waiting forever instead of returning end of file.
  close(pipeFds[1]);
  // The -1 values remain if the child sends nothing, so a missing report is not mistaken for a
  // real result.
  int report[2] = {-1, -1};
  EXPECT_EQ(read(pipeFds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(report[0], static_cast<int>(ZipExtractError::WriteDestination));
  EXPECT_EQ(report[1], EFBIG);
}

TEST(ZipExtractor, ReportsADestinationThatCannotBeCreated) {
  TempDir dir;
  ZipBuilder().add("a/b.txt", "x").write(dir.path() / "in.zip");
  testing_zip::writeFile(dir.path() / "out", "a file where the directory should go");
  EXPECT_EQ(ZipExtractor::extract(dir.path() / "in.zip", dir.path() / "out").error, ZipExtractError::CreateDirectory);

  // Here the destination itself exists and the obstacle is one level down: a/b.txt needs a
  // directory where a file named a already stands.
  fs::create_directories(dir.path() / "out2");
  testing_zip::writeFile(dir.path() / "out2/a", "a file where the entry's folder should go");
  EXPECT_EQ(ZipExtractor::extract(dir.path() / "in.zip", dir.path() / "out2").error, ZipExtractError::CreateDirectory);
}

}  // namespace
