/*
 * Runs whole pack downloads against a recording downloader, so no network is involved: a test
 * calls download(), puts an archive at the path named by the created task and then reports
 * success, progress or an error for that task. The outcome is read back from the codes and
 * fractions the fixture's callbacks collect, from the folders under the writable path, from the
 * a_status_ keys of the store and from the log. Code 200 means the pack was installed, 500 that
 * the download failed. The archive has to be on disk before success is reported, and a running
 * download must end before the next can start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "PackZip.h"
#include "core/QuorvinAssets.h"
#include "engine/resources/FileUtils.h"

namespace core_test {
namespace {

namespace fs = std::filesystem;

// Holds the object under test next to the record of what its callbacks reported. Tests that loop
// over several downloads share one object, so they also show that a failure leaves it able to
// start again.
class QuorvinAssetsTest : public CoreFixture {
 protected:
  QuorvinAssetsTest() {
    EXPECT_TRUE(assets_.init());
    assets_.completionCallback = [this](int code) {
      codes_.push_back(code);
      // The state is sampled inside the callback because asking after it returns could not show
      // whether the download was already over when the caller was told.
      downloadingAtCallback_.push_back(assets_.isDownloading());
    };
    assets_.progressCallback = [this](double fraction) { progress_.push_back(fraction); };
  }

  engine::RecordingDownloader& downloader() { return *downloaders_.at(0); }
  fs::path remote() const { return writable_.path() / "Remote"; }
  // Parent folders are created first because an ofstream does not create them and would fail
  // without a word. The temporary stream closes at the end of its statement, so the text is on
  // disk when the helper returns.
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // Puts the archive where the running task stores its file and reports success.
  void succeedWith(const std::vector<std::pair<std::string, std::string>>& entries) {
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on into its
    // own expectations.
    ASSERT_EQ(downloader().running().size(), 1u);
    // A copy, so the path and identifier stay valid whatever succeed() does to the list of running
    // tasks.
    const engine::DownloadTask task = downloader().running()[0];
    ASSERT_TRUE(writePackZip(task.storagePath, entries));
    ASSERT_TRUE(downloader().succeed(task.identifier));
  }

  QuorvinAssets assets_;
  std::vector<int> codes_;
  // One entry per completion callback, in the order of codes_.
  std::vector<bool> downloadingAtCallback_;
  std::vector<double> progress_;
};

TEST_F(QuorvinAssetsTest, InitPreparesTheFoldersAndVersionsAreFixed) {
  EXPECT_TRUE(fs::is_directory(remote()));
  EXPECT_TRUE(fs::is_directory(writable_.path() / "Zips"));
  EXPECT_TRUE(fs::is_directory(writable_.path() / "protodata"));
  EXPECT_TRUE(logged("Storage : " + writable_.pathWithSlash() + "Zips/"));
  // The "slots" pack counts as present at whatever version is asked for, although nothing was
  // downloaded or recorded for it.
  EXPECT_TRUE(assets_.isDownloaded("slots"));
  EXPECT_TRUE(assets_.isDownloaded("slots", 99));
  EXPECT_FALSE(assets_.isDownloaded("teenpatti"));
  EXPECT_TRUE(logged("Checking isDownloaded teenpatti -1"));
  // These are the versions download() uses when the caller gives none, which is how "teenpatti"
  // becomes the task "teenpatti:5" in the next test.
  const std::pair<const char*, int> versions[] = {{"teenpatti", 5}, {"rummy", 2}, {"videopoker", 3},
                                                  {"roulette", 4},  {"slots", 1}, {"more", 1}};
  for (const auto& [pack, version] : versions) EXPECT_EQ(QuorvinAssets::latestVersionForAsset(pack), version) << pack;
}

TEST_F(QuorvinAssetsTest, DownloadReplacesThePackAndRecordsItsVersion) {
  // Three leftovers set the scene: a zip from an earlier attempt and an old pack folder, which
  // must both go, and a neighbouring pack, which must stay.
  writeFile(writable_.path() / "Zips" / "teenpatti.zip", "an earlier attempt");
  writeFile(remote() / "teenpatti" / "stale.png", "old");
  writeFile(remote() / "rummy" / "keep.png", "other pack");
  store_.setIntegerForKey("a_status_teenpatti", 4);

  assets_.download("teenpatti");
  EXPECT_TRUE(logged("Found old zip file " + writable_.pathWithSlash() + "Zips/teenpatti.zip"));
  EXPECT_FALSE(fs::exists(writable_.path() / "Zips" / "teenpatti.zip"));
  EXPECT_FALSE(fs::exists(remote() / "teenpatti"));
  EXPECT_TRUE(fs::exists(remote() / "rummy" / "keep.png"));
  EXPECT_TRUE(logged("Attempting to remove '" + writable_.pathWithSlash() + "Remote/teenpatti/' Result was 0"));
  // The status is flushed as -1 when the download starts. If the process ends during the transfer,
  // the store does not go on claiming version 4 for a folder that has been deleted.
  EXPECT_EQ(store_.flushed().at("a_status_teenpatti"), engine::UserDefaultValue(int64_t{-1}));
  ASSERT_EQ(downloader().created().size(), 1u);
  EXPECT_EQ(downloader().created()[0].requestURL, "http://assets.test/packs/5/teenpatti.zip");
  EXPECT_EQ(downloader().created()[0].storagePath, writable_.pathWithSlash() + "Zips/teenpatti.zip");
  EXPECT_EQ(downloader().created()[0].identifier, "teenpatti:5");

  // The second request is dropped, not queued: "rummy" has to be asked for again once the first
  // download has ended.
  assets_.download("rummy");
  EXPECT_EQ(downloader().created().size(), 1u) << "ignored while one runs";

  // With an unknown total there is no fraction to report, and 10 / -1 would give -10. The next
  // call gives 25 / 100 = 0.25, the single value recorded.
  downloader().progress("teenpatti:5", 10, -1);  // the server did not say how long
  downloader().progress("teenpatti:5", 25, 100);
  EXPECT_EQ(progress_, std::vector<double>{0.25});

  succeedWith({{"teenpatti/", ""}, {"teenpatti/sprites.plist", "<plist/>"}, {"teenpatti/sub/a.txt", "a"}});
  EXPECT_EQ(codes_, std::vector<int>{200});
  EXPECT_EQ(downloadingAtCallback_, std::vector<bool>{false});
  EXPECT_TRUE(logged("Success Now Uncompressing teenpatti:5"));
  EXPECT_TRUE(logged("end uncompressing"));
  EXPECT_TRUE(fs::exists(remote() / "teenpatti" / "sub" / "a.txt"));
  EXPECT_TRUE(assets_.isDownloaded("teenpatti"));
  // The recorded version must match exactly: with 5 installed, a question about 4 is answered with
  // no.
  EXPECT_FALSE(assets_.isDownloaded("teenpatti", 4));
  EXPECT_EQ(store_.flushed().at("a_status_teenpatti"), engine::UserDefaultValue(int64_t{5}));

  // A version passed by the caller wins over the table, which has 2 for this pack.
  assets_.download("rummy", 7);
  EXPECT_EQ(downloader().created().back().identifier, "rummy:7");
}

TEST_F(QuorvinAssetsTest, UnsafeOrBrokenArchivesFailAndInstallNothing) {
  // The first archive has a good entry before the bad one, so it shows that names are checked
  // before anything is written. The second would resolve from Remote/teenpatti up two levels to
  // escape.txt in the writable folder, which is where the test looks for it afterwards.
  const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
      {{"teenpatti/a.png", "a"}, {"rummy/b.png", "outside the pack's folder"}},
      {{"teenpatti/../../escape.txt", "x"}},
      {{"loose.png", "no folder"}},
  };
  int attempt = 0;
  for (const auto& entries : archives) {
    SCOPED_TRACE(attempt);
    assets_.download("teenpatti");
    succeedWith(entries);
    EXPECT_EQ(codes_.back(), 500);
    // The list grows by exactly one code per attempt, so a failure reported twice would show here.
    EXPECT_EQ(codes_.size(), static_cast<size_t>(++attempt));
    EXPECT_FALSE(assets_.isDownloading());
    EXPECT_FALSE(assets_.isDownloaded("teenpatti"));
  }
  EXPECT_FALSE(fs::exists(remote() / "teenpatti" / "a.png")) << "nothing is written unless every entry passes";
  EXPECT_FALSE(fs::exists(remote() / "rummy"));
  EXPECT_FALSE(fs::exists(writable_.path() / "escape.txt"));

  // This file fails when it is opened, before there are any entry names to check.
  assets_.download("teenpatti");
  const engine::DownloadTask task = downloader().running()[0];
  writeFile(task.storagePath, "not a zip archive");
  downloader().succeed(task.identifier);
  EXPECT_EQ(codes_.back(), 500);
  EXPECT_TRUE(logged("can not open downloaded zip file " + task.storagePath));
}

// A pack refused while its entries are written leaves no partial folder; an archive with no
// entries is no pack; names from the archive are logged with their control characters escaped.
TEST_F(QuorvinAssetsTest, FailedUnpacksLeaveNoFolderAndLogNamesSafely) {
  // Both names in the first archive lie inside the pack's folder and pass the name check. The
  // failure comes during writing, because "a" cannot be a file and a folder at once, so the folder
  // made so far has to be removed again.
  const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
      {{"teenpatti/a", "a file"}, {"teenpatti/a/b", "below the file"}},  // written, then a clash
      {{"rummy/a\nforged line", "x"}},
  };
  for (const auto& entries : archives) {
    SCOPED_TRACE(entries.front().first);
    codes_.clear();
    assets_.download("teenpatti");
    succeedWith(entries);
    EXPECT_EQ(codes_, std::vector<int>{500});
    EXPECT_FALSE(fs::exists(remote() / "teenpatti"));
    EXPECT_FALSE(assets_.isDownloaded("teenpatti"));
  }
  // An end record that counts no entries, before a central directory that has one.
  assets_.download("teenpatti");
  const engine::DownloadTask task = downloader().running()[0];
  ASSERT_TRUE(writePackZip(task.storagePath, {{"teenpatti/a.png", "a"}}));
  {
    // Opening for both reading and writing keeps the existing bytes, where writing alone would
    // truncate the file. The inner block closes the stream, so the change is on disk before
    // success is reported.
    std::fstream zip(task.storagePath, std::ios::in | std::ios::out | std::ios::binary);
    // A zip's end record is 22 bytes long when it has no comment. Its two 16-bit entry counts, for
    // this disk and in total, start at offset 8, so four zero bytes clear both.
    zip.seekp(-22 + 8, std::ios::end);
    zip.write("\0\0\0\0", 4);
  }
  downloader().succeed(task.identifier);
  EXPECT_EQ(codes_.back(), 500);
  EXPECT_FALSE(fs::exists(remote() / "teenpatti"));
  EXPECT_TRUE(anyLogLineContains("no entries in " + task.storagePath));

  const std::vector<std::string> lines = logLines();
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find('\n') != std::string::npos; }));
  EXPECT_TRUE(anyLogLineContains("rummy/a\\x0aforged line"));
}

TEST_F(QuorvinAssetsTest, StartUncompressingIsLoggedOnlyOnceTheArchiveIsOpen) {
  assets_.download("teenpatti");
  const engine::DownloadTask task = downloader().running()[0];
  // The broken archive has to come first: the log keeps its lines, so after a good unpack the
  // check that "start uncompressing" is absent could no longer pass.
  writeFile(task.storagePath, "not a zip archive");
  downloader().succeed(task.identifier);
  EXPECT_TRUE(logged("can not open downloaded zip file " + task.storagePath));
  EXPECT_FALSE(logged("start uncompressing"));
  assets_.download("teenpatti");
  succeedWith({{"teenpatti/a.png", "a"}});
  EXPECT_TRUE(logged("start uncompressing"));
}

TEST_F(QuorvinAssetsTest, PackNamesOutsideTheirPatternFailWithoutDeletingAnything) {
  writeFile(writable_.path() / "precious.txt", "keep");
  writeFile(remote() / "rummy" / "keep.png", "keep");
  // The name becomes part of a path that download() deletes. An empty name would point at Remote/
  // itself, ".." at the writable folder and "../precious" outside Remote. The names that start
  // with "rummy" must not touch the existing rummy pack either.
  for (const char* name : {"", "..", ".", "../precious", "Rummy", "rummy/x", "a b", "rummy\n"}) {
    SCOPED_TRACE(name);
    codes_.clear();
    assets_.download(name);
    // The code arrives during download() itself, since no downloader event takes place between the
    // two lines.
    EXPECT_EQ(codes_, std::vector<int>{500});
    EXPECT_FALSE(assets_.isDownloading());
  }
  EXPECT_TRUE(downloader().created().empty());
  EXPECT_TRUE(fs::exists(writable_.path() / "precious.txt"));
  EXPECT_TRUE(fs::exists(remote() / "rummy" / "keep.png"));
}

TEST_F(QuorvinAssetsTest, TransferErrorsFailTheDownload) {
  assets_.download("roulette");
  downloader().fail("roulette:4", "HTTP 404");
  EXPECT_EQ(codes_, std::vector<int>{500});
  EXPECT_EQ(downloadingAtCallback_, std::vector<bool>{false});
  EXPECT_TRUE(logged("Error downloading roulette:4 message=HTTP 404"));
  // The fallback of 99 tells a stored -1 from a missing key.
  EXPECT_EQ(store_.getIntegerForKey("a_status_roulette", 99), -1);
}

TEST_F(QuorvinAssetsTest, CancelledDownloadReportsAndRecordsNothing) {
  assets_.download("teenpatti");
  // Saved before the cancel so that the late reports below can still name the task.
  const engine::DownloadTask task = downloader().running()[0];
  assets_.cancelDownload();
  EXPECT_FALSE(assets_.isDownloading());
  EXPECT_EQ(downloader().cancelCount(), 1);

  // A transfer that completes anyway, as a platform downloader may report after the cancel.
  ASSERT_TRUE(writePackZip(task.storagePath, {{"teenpatti/a.png", "a"}}));
  // The callbacks are called directly with the saved task. The archive is valid and in place, so
  // the cancel is the one thing that keeps it from being installed.
  downloader().onTaskProgress(task, 5, 10);
  downloader().onFileTaskSuccess(task);
  downloader().onTaskError(task, "late");
  EXPECT_TRUE(codes_.empty());
  EXPECT_TRUE(progress_.empty());
  EXPECT_EQ(store_.getIntegerForKey("a_status_teenpatti", 99), -1);
  EXPECT_FALSE(fs::exists(remote() / "teenpatti"));
}

}  // namespace
}  // namespace core_test
