/*
 * Exercises FileUtils against two temporary folders, one standing for the package and one for the
 * writable area. Lookups walk the search paths in order and return the first match, with the
 * package root in front. The remaining tests cover the path check, bounded reads, writes,
 * whole-file replacement, and directory creation and removal. They look at the files on disk and
 * at the log as well as at return values.
 */
#include "engine/resources/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ResourceTestSupport.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::TempDir;

// Gives each test fresh folders, so files and search paths from one test cannot affect another.
class FileUtilsTest : public ::testing::Test {
 protected:
  FileUtilsTest() {
    files_.setDefaultResourceRootPath(root_.path());
    files_.setWritablePath(writable_.path());
  }

  TempDir root_;
  TempDir writable_;
  FileUtils files_;
};

TEST_F(FileUtilsTest, PackageWinsOverPathsAppendedBehindIt) {
  // As the game sets them up: the package, then "external/", then the unpacked packs.
  files_.addSearchPath("external/");
  // Passed without a trailing slash on purpose: the stored path must gain one, because names are
  // appended to it directly. The relative "external/" is instead stored below the package root.
  files_.addSearchPath(writable_.path() + "Remote");
  root_.write("menu/items.plist", "package");
  root_.write("external/menu/items.plist", "external");
  root_.write("external/only-external.txt", "external");
  writable_.write("Remote/menu/items.plist", "pack");
  writable_.write("Remote/teenpatti/cards.plist", "pack");

  EXPECT_EQ(files_.getSearchPaths(),
            (std::vector<std::string>{root_.path(), root_.path() + "external/", writable_.path() + "Remote/"}));
  // The same name exists in all three places, and its contents tell which one was chosen.
  EXPECT_EQ(files_.getStringFromFile("menu/items.plist"), "package");
  EXPECT_EQ(files_.getStringFromFile("only-external.txt"), "external");
  // This name exists in the last path alone, so the lookup must go on past two misses.
  EXPECT_EQ(files_.fullPathForFilename("teenpatti/cards.plist"), writable_.path() + "Remote/teenpatti/cards.plist");

  files_.addSearchPath("external/");  // no duplicate
  EXPECT_EQ(files_.getSearchPaths().size(), 3u);
  files_.addSearchPath(writable_.path() + "Remote/", true);  // already present: stays behind
  EXPECT_EQ(files_.getStringFromFile("menu/items.plist"), "package");
}

TEST_F(FileUtilsTest, MissesAreNotCachedSoUnpackedFilesAreFoundLater) {
  files_.addSearchPath(writable_.path() + "Remote/");
  // This miss comes before the file is written. If it were remembered, the check after the write
  // would still fail.
  EXPECT_EQ(files_.fullPathForFilename("rummy/cards.plist"), "");
  EXPECT_FALSE(files_.isFileExist("rummy/cards.plist"));
  writable_.write("Remote/rummy/cards.plist", "x");
  EXPECT_TRUE(files_.isFileExist("rummy/cards.plist"));
  EXPECT_EQ(files_.fullPathForFilename("rummy/cards.plist"), writable_.path() + "Remote/rummy/cards.plist");

  // And a removed file is gone at once.
  ASSERT_TRUE(files_.removeDirectory(writable_.path() + "Remote/rummy"));
  // The name was resolved successfully just before, so a hit must not outlive its file either.
  EXPECT_FALSE(files_.isFileExist("rummy/cards.plist"));
}

TEST_F(FileUtilsTest, AbsoluteNamesAndDirectoriesResolve) {
  const std::string file = root_.write("a/b.txt", "b");
  // An absolute name is returned as it is when the file exists, and gives an empty string when it
  // does not.
  EXPECT_EQ(files_.fullPathForFilename(file), file);
  EXPECT_EQ(files_.fullPathForFilename(root_.path() + "nothing"), "");
  EXPECT_TRUE(files_.isDirectoryExist("a"));
  EXPECT_TRUE(files_.isDirectoryExist(root_.path() + "a"));
  EXPECT_FALSE(files_.isFileExist("a"));  // a directory is not a file
  EXPECT_FALSE(files_.isDirectoryExist("a/b.txt"));
  EXPECT_EQ(files_.getFileSize("a/b.txt"), 1);
  // -1 marks a missing file, which keeps it distinct from an empty one of size 0.
  EXPECT_EQ(files_.getFileSize("a/none"), -1);
}

// The check works on the text of the path, part by part. A part that is exactly ".." is refused
// even where the result would not climb out, as in "a/..", while dots inside a longer name such as
// "..b" or "..." are fine. Empty parts are refused too, which covers a leading, doubled or
// trailing slash, and so are backslashes. The last case gives its length of 3 explicitly, because
// a plain literal would end at the zero byte and be tested as "a".
TEST(FileUtilsSafePathTest, AcceptsOnlyRelativePathsThatStayBelow) {
  const std::pair<std::string_view, bool> cases[] = {
      {"teenpatti/cards.plist", true},
      {"a", true},
      {"./a/b", true},
      {"a/..b/c..", true},
      {"a/.../b", true},
      {"", false},
      {"/etc/passwd", false},
      {"..", false},
      {"../a", false},
      {"a/../../b", false},
      {"a/..", false},
      {"a\\b", false},
      {"..\\a", false},
      {"a//b", false},
      {"a/", false},
      {"/", false},
      {std::string_view("a\0b", 3), false},
  };
  for (const auto& [path, safe] : cases) {
    EXPECT_EQ(FileUtils::isSafeRelativePath(path), safe) << '"' << path << '"';
  }
}

TEST_F(FileUtilsTest, ReadsAreBoundedAndFailuresLogged) {
  root_.write("big.bin", std::string(100, 'x'));
  root_.write("empty.txt", "");
  LogCapture log;
  std::string contents = "stale";
  // The limit is inclusive: 100 bytes fail against 99 and pass against 100. On failure the old
  // contents are cleared, so a caller that ignores the result does not go on with stale data.
  EXPECT_FALSE(files_.readFile("big.bin", contents, 99));
  EXPECT_TRUE(contents.empty());
  EXPECT_TRUE(log.contains("more than the 99 allowed"));
  EXPECT_TRUE(files_.readFile("big.bin", contents, 100));
  EXPECT_EQ(contents.size(), 100u);
  EXPECT_EQ(files_.getDataFromFile("big.bin").size(), 100u);

  // An empty file is a successful read, and readFile's result tells it apart from a missing one.
  // getDataFromFile returns empty data for a missing file, so its callers cannot make that
  // distinction.
  EXPECT_TRUE(files_.readFile("empty.txt", contents));
  EXPECT_FALSE(files_.readFile("missing.txt", contents));
  EXPECT_TRUE(log.contains("\"missing.txt\" not found"));
  EXPECT_TRUE(files_.getDataFromFile("missing.txt").empty());
}

TEST_F(FileUtilsTest, WritesReportShortWrites) {
  const std::string path = writable_.path() + "data.bin";
  EXPECT_TRUE(files_.writeStringToFile("hello", path));
  EXPECT_EQ(files_.getStringFromFile(path), "hello");
  EXPECT_TRUE(files_.writeStringToFile("hi", path));  // replaces, never appends
  EXPECT_EQ(files_.getStringFromFile(path), "hi");

  LogCapture log;
  // The device does not exist on every platform, so this part is skipped where it is absent.
  if (std::filesystem::exists("/dev/full")) {
    // Every write to /dev/full fails with "no space left": the short write must be reported.
    EXPECT_FALSE(files_.writeStringToFile(std::string(1 << 16, 'x'), "/dev/full"));
    EXPECT_TRUE(log.contains("short write"));
  }
  // Writing does not create missing parent folders.
  EXPECT_FALSE(files_.writeStringToFile("x", writable_.path() + "no/such/dir/file"));
}

// A reader should find either the old or the new contents in full. Counting the folder's entries
// afterwards shows that nothing but the target is left behind.
TEST_F(FileUtilsTest, ReplaceSwapsTheWholeFileAndLeavesNoTemporary) {
  const std::string path = writable_.path() + "chatprefs.pbuff";
  ASSERT_TRUE(files_.writeStringToFile("old contents", path));
  EXPECT_TRUE(files_.replaceFileContents(std::string_view("new"), path));
  EXPECT_EQ(files_.getStringFromFile(path), "new");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(writable_.path())) ++entries;
  EXPECT_EQ(entries, 1u);

  LogCapture log;
  EXPECT_FALSE(files_.replaceFileContents(std::string_view("x"), writable_.path() + "missing/dir/file"));
  EXPECT_FALSE(log.lines().empty());
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedWithParentsAndRemovedRecursively) {
  const std::string base = writable_.path();
  EXPECT_TRUE(files_.createDirectory(base + "Remote/teenpatti/sound"));
  // Repeating the call succeeds, so callers need not check for the folder first.
  EXPECT_TRUE(files_.createDirectory(base + "Remote/teenpatti/sound"));  // already there
  writable_.write("Remote/teenpatti/sound/a.mp3", "a");
  writable_.write("Remote/teenpatti/cards.plist", "c");

  // Each removal accepts its own kind alone, so a mixed-up path cannot delete a whole tree or a
  // file by mistake. Removing something already gone also reports false.
  EXPECT_FALSE(files_.removeDirectory(base + "Remote/teenpatti/cards.plist"));  // a file
  EXPECT_FALSE(files_.removeFile(base + "Remote/teenpatti"));                   // a directory
  EXPECT_TRUE(files_.removeFile(base + "Remote/teenpatti/cards.plist"));
  EXPECT_FALSE(files_.removeFile(base + "Remote/teenpatti/cards.plist"));
  EXPECT_TRUE(files_.removeDirectory(base + "Remote/teenpatti"));
  EXPECT_FALSE(std::filesystem::exists(base + "Remote/teenpatti"));
  // The parent that createDirectory made on the way stays in place.
  EXPECT_TRUE(std::filesystem::exists(base + "Remote"));
  EXPECT_FALSE(files_.removeDirectory(base + "Remote/teenpatti"));

  // A link inside the removed tree goes, its target stays.
  writable_.write("outside/keep.txt", "k");
  ASSERT_TRUE(files_.createDirectory(base + "Zips"));
  std::filesystem::create_directory_symlink(base + "outside", base + "Zips/link");
  // The trailing slash makes the system resolve the link to its target, so this form could reach
  // the outside folder. The call must refuse and leave the target's contents alone.
  EXPECT_FALSE(files_.removeDirectory(base + "Zips/link/"));
  EXPECT_TRUE(std::filesystem::exists(base + "outside/keep.txt"));
  EXPECT_TRUE(files_.removeDirectory(base + "Zips/"));
  EXPECT_FALSE(std::filesystem::exists(base + "Zips"));
  EXPECT_TRUE(std::filesystem::exists(base + "outside/keep.txt"));

  LogCapture log;
  writable_.write("plainfile", "x");
  // A parent in the path is a regular file, so the folder cannot be made.
  EXPECT_FALSE(files_.createDirectory(base + "plainfile/sub"));
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace engine
