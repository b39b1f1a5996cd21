/*
 * Tests CurlDownloader against a local HTTP server that plays good, broken and stalled replies,
 * and RecordingDownloader against scripted calls. In the curl tests the callbacks only append to
 * vectors in the fixture; a test starts a download, runs the main-thread queue until a result is
 * recorded, then checks the vectors and the disk. The vectors outlive a single download, so tests
 * that make several must clear them in between, or reported() would be true from the previous one.
 * Besides the target path, the tests check that no file with the suffix .part stays behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "RunQueue.h"
#include "TempDirectory.h"
#include "tests/support/TestHttpServer.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/services/CurlDownloader.h"
#include "engine/services/RecordingDownloader.h"

namespace {

using engine::CurlDownloader;
using engine::DownloadTask;
using Reply = TestHttpServer::Reply;
using namespace std::chrono_literals;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte 256
  // is 7936 + 1, which is 1 after truncation. A lost or swapped block thus changes the content.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  return bytes;
}

class CurlDownloaderTest : public ::testing::Test {
 protected:
  // An expected value of -1 means that the server did not announce a length.
  struct Progress {
    int64_t received;
    int64_t expected;
  };

  void SetUp() override {
    downloader_.onTaskProgress = [this](const DownloadTask& task, int64_t received, int64_t expected) {
      progress_.push_back({received, expected});
      EXPECT_EQ(task.identifier, "teenpatti:5");
    };
    downloader_.onFileTaskSuccess = [this](const DownloadTask& task) { successes_.push_back(task); };
    downloader_.onTaskError = [this](const DownloadTask& task, const std::string& message) {
      errors_.push_back({task, message});
    };
  }

  // The short timeouts let the cases that stall or never answer end quickly. The cap of 1 MiB
  // leaves room for the 700 KiB pack and is exceeded by one byte in the failure cases.
  static CurlDownloader::Options options() {
    CurlDownloader::Options options;
    options.connectTimeout = 1000ms;
    options.stallTimeout = 300ms;
    options.maxFileBytes = 1 << 20;
    return options;
  }

  // Serves as the stop condition for runQueueUntil and is true after either outcome, so a test
  // must still check which of the two it got.
  bool reported() const { return !successes_.empty() || !errors_.empty(); }

  void download(const std::string& url) { downloader_.createDownloadFileTask(url, path_, "teenpatti:5"); }

  void expectNoFileLeft() {
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".part"));
  }

  // The order of these members matters: path_ is built from dir_, and downloader_ is given queue_,
  // so each must come after what it uses. Destruction runs the other way, which ends the
  // downloader while its queue still exists.
  TempDirectory dir_;
  std::string path_ = dir_.file("teenpatti.zip");
  engine::MainThreadQueue queue_;
  CurlDownloader downloader_{queue_, options()};
  std::vector<Progress> progress_;
  std::vector<DownloadTask> successes_;
  std::vector<std::pair<DownloadTask, std::string>> errors_;
};

TEST_F(CurlDownloaderTest, AFileOfKnownAndOfUnknownLengthArrivesWholeWithRisingProgress) {
  const std::string pack = patterned(700 * 1024);
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The 716,800 bytes become ten chunks of 65,536 and a last one of 61,440. Each is preceded by
  // its length in hexadecimal, here 10000 and then f000, and a chunk of length 0 ends the body.
  for (size_t at = 0; at < pack.size(); at += 65536) {
    const std::string chunk = pack.substr(at, 65536);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    chunked += size + chunk + "\r\n";
  }
  chunked += "0\r\n\r\n";
  TestHttpServer server([&](const TestHttpServer::Request& request) {
    return request.target == "/5/teenpatti.zip" ? Reply::respond(200, pack) : Reply::rawThenClose(chunked);
  });

  // The loop value does two jobs: its sign selects the URL, and it is the length that every
  // progress report of that round must carry.
  for (const int64_t expected : {static_cast<int64_t>(pack.size()), int64_t{-1}}) {
    SCOPED_TRACE(expected);
    progress_.clear();
    successes_.clear();
    const std::string url = server.url(expected < 0 ? "/chunked.zip" : "/5/teenpatti.zip");
    download(url);
    ASSERT_TRUE(runQueueUntil(queue_, [&] { return reported(); }));
    ASSERT_EQ(successes_.size(), 1u);
    EXPECT_EQ(successes_[0].requestURL, url);
    EXPECT_EQ(successes_[0].storagePath, path_);
    EXPECT_EQ(successes_[0].identifier, "teenpatti:5");
    EXPECT_EQ(readFile(path_), pack);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".part"));
    ASSERT_FALSE(progress_.empty());
    // Equal neighbours are allowed, since a report may repeat the count; it just may not fall.
    for (size_t i = 1; i < progress_.size(); ++i) EXPECT_GE(progress_[i].received, progress_[i - 1].received);
    EXPECT_EQ(progress_.back().received, static_cast<int64_t>(pack.size()));
    for (const Progress& p : progress_) EXPECT_EQ(p.expected, expected);
    // Without this the second round could find the first round's file and pass without having
    // written its own.
    std::filesystem::remove(path_);
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(CurlDownloaderTest, EveryFailureIsOneErrorWithTheIdentifierAndLeavesNoFile) {
  struct Case {
    const char* name;
    Reply reply;
    const char* messageContains;
  };
  // The two replies cut short announce 5000 bytes but send only the seven of "partial". One then
  // closes the connection and the other keeps it open, so the second can end only through the
  // stall timeout.
  const Case cases[] = {
      {"not found", Reply::respond(404, "no such pack"), "HTTP status 404"},
      {"closed mid-file", Reply::rawThenClose("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\npartial"), ""},
      {"stalls mid-file", Reply::rawThenHang("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\npartial"), ""},
      {"never answers", Reply::silent(), ""},
      {"declared over the cap", Reply::respond(200, std::string((1 << 20) + 1, 'z')), "larger than"},
      {"malformed", Reply::rawThenClose("SPDY/9 what\r\n\r\n"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.clear();
    TestHttpServer server([&](const TestHttpServer::Request&) { return c.reply; });
    download(server.url("/5/teenpatti.zip"));
    ASSERT_TRUE(runQueueUntil(queue_, [&] { return reported(); }));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].first.identifier, "teenpatti:5");
    EXPECT_NE(errors_[0].second, "");
    EXPECT_NE(errors_[0].second.find(c.messageContains), std::string::npos) << errors_[0].second;
    expectNoFileLeft();
  }
  download("http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/x.zip");
  // Clearing after the call works because the error is expected while the queue runs. One recorded
  // inside createDownloadFileTask itself would be lost here.
  errors_.clear();
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return reported(); }));
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_TRUE(successes_.empty());
}

TEST_F(CurlDownloaderTest, AWriteFailureIsReportedAsOne) {
  TestHttpServer server([](const TestHttpServer::Request&) { return Reply::respond(200, patterned(300 * 1024)); });
  // Into a folder that does not exist.
  downloader_.createDownloadFileTask(server.url("/a.zip"), dir_.file("missing/a.zip"), "teenpatti:5");
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return reported(); }));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].second.find("cannot write"), std::string::npos) << errors_[0].second;

  // A full disk: the process may not grow a file past 64 KiB.
  errors_.clear();
  rlimit original{};
  ::getrlimit(RLIMIT_FSIZE, &original);
  // By default SIGXFSZ kills the process. Once it is ignored, a write beyond the limit fails with
  // an error the downloader can report.
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = original;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  download(server.url("/5/teenpatti.zip"));
  // The outcome is stored and asserted later because ASSERT_TRUE returns from the test on failure,
  // which would leave the limit and signal setting in force for the tests that follow.
  const bool done = runQueueUntil(queue_, [&] { return reported(); });
  ::setrlimit(RLIMIT_FSIZE, &original);
  ::signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(done);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].second.find("cannot write"), std::string::npos) << errors_[0].second;
  EXPECT_TRUE(successes_.empty());
  expectNoFileLeft();
}

TEST_F(CurlDownloaderTest, AfterCancelNothingIsReportedAndNoFileIsLeft) {
  TestHttpServer server([](const TestHttpServer::Request&) {
    // Sends 204,800 of the announced 900,000 bytes and then hangs, so there is progress to see but
    // the transfer cannot finish before it is cancelled.
    return Reply::rawThenHang("HTTP/1.1 200 OK\r\nContent-Length: 900000\r\n\r\n" + patterned(200 * 1024));
  });
  download(server.url("/5/teenpatti.zip"));
  ASSERT_TRUE(runQueueUntil(queue_, [&] { return !progress_.empty(); }));
  EXPECT_EQ(progress_.back().expected, 900000);
  downloader_.cancelAll();
  // Counted after cancelAll returns and before the queue runs again, so a progress report already
  // waiting in the queue would show up as a difference.
  const size_t progressAtCancel = progress_.size();
  drainQueue(queue_, 300ms);
  EXPECT_EQ(progress_.size(), progressAtCancel);
  EXPECT_FALSE(reported());
  expectNoFileLeft();
}

TEST(RecordingDownloader, ReportsWhatTheTestScriptsUntilCancelled) {
  engine::RecordingDownloader downloader;
  std::vector<std::string> seen;
  downloader.onTaskProgress = [&](const DownloadTask& t, int64_t received, int64_t expected) {
    seen.push_back(t.identifier + " " + std::to_string(received) + "/" + std::to_string(expected));
  };
  downloader.onFileTaskSuccess = [&](const DownloadTask& t) {
    seen.push_back(t.identifier + " done " + t.storagePath);
  };
  downloader.onTaskError = [&](const DownloadTask& t, const std::string& m) { seen.push_back(t.identifier + " " + m); };
  downloader.createDownloadFileTask("http://assets/5/teenpatti.zip", "/w/Zips/teenpatti.zip", "teenpatti:5");
  downloader.createDownloadFileTask("http://assets/2/rummy.zip", "/w/Zips/rummy.zip", "rummy:2");
  EXPECT_TRUE(downloader.progress("teenpatti:5", 10, -1));
  EXPECT_TRUE(downloader.succeed("teenpatti:5"));
  // Success has ended the task, so a later failure finds nothing to report to and returns false,
  // whereas the progress call before it left the task open.
  EXPECT_FALSE(downloader.fail("teenpatti:5", "late"));
  downloader.cancelAll();
  EXPECT_FALSE(downloader.fail("rummy:2", "after cancel"));
  // The second download appears nowhere in the list, because it was cancelled before its failure
  // was scripted. It still counts in created(), which keeps tasks that have ended.
  EXPECT_EQ(seen, (std::vector<std::string>{"teenpatti:5 10/-1", "teenpatti:5 done /w/Zips/teenpatti.zip"}));
  EXPECT_EQ(downloader.created().size(), 2u);
  EXPECT_EQ(downloader.cancelCount(), 1);
}

}  // namespace
