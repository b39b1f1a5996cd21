/*
 * Tests a downloader node that fills a protobuf message from its cache file or from the network,
 * then calls back and leaves the scene. Adding it to the scene starts it. A young cache ends the
 * work at once; otherwise the version address, if set, is asked first, and the data address
 * follows when the version is new or the file is missing. The store keeps a timestamp and a
 * version under the downloader's name, and the tests play the server by answering recorded
 * requests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CoreFixture.h"
#include "com/quorvinlabs/log.pb.h"
#include "core/QVDownloader.h"
#include "engine/scene/Scene.h"
#include "engine/services/HttpRequest.h"

namespace core_test {
namespace {

namespace fs = std::filesystem;
using com::quorvinlabs::LogPacket;

constexpr const char* kData = "http://api.test/lobby4/main?parent=&platform=android";
constexpr const char* kVersion = "http://api.test/lobby4/main/version";

// start_time is set because the message requires it; without it the bytes are refused, as the test
// of failed answers shows.
std::string validBytes(uint64_t userId) {
  LogPacket packet;
  packet.set_user_id(userId);
  packet.set_start_time(5);
  return packet.SerializeAsString();
}

class QVDownloaderTest : public CoreFixture {
 protected:
  QVDownloaderTest() { scene_ = director_.runEmptyScene(); }

  // A downloader with counting callbacks, added to the scene (which starts it).
  QVDownloader* start(const std::string& versionAddress = kVersion) {
    QVDownloader* downloader = QVDownloader::create("main", kData, &message_);
    EXPECT_TRUE(downloader);
    // The address and both callbacks must be set before addChild, since entering the scene starts
    // the work and a young cache finishes it within that call.
    downloader->versionAddress = versionAddress;
    downloader->readyCallback = [this] { ++ready_; };
    downloader->failureCallback = [this] { ++failed_; };
    scene_->addChild(downloader);
    return downloader;
  }
  fs::path cache() const { return writable_.path() / "protodata" / "main.pbuf"; }
  void writeCache(const std::string& bytes) {
    fs::create_directories(cache().parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // downloader reads it.
    std::ofstream(cache(), std::ios::binary) << bytes;
  }
  engine::HttpRequest* pendingTo(const std::string& url) {
    for (engine::HttpRequest* request : http_.pending()) {
      if (request->getUrl() == url) return request;
    }
    return nullptr;
  }
  // Counts answered requests too, unlike pendingTo, which sees just those still open.
  size_t sentTo(const std::string& url) const {
    size_t count = 0;
    for (const auto& sent : http_.sent()) count += sent.request->getUrl() == url ? 1 : 0;
    return count;
  }

  engine::Scene* scene_ = nullptr;
  LogPacket message_;
  int ready_ = 0;
  int failed_ = 0;
};

TEST_F(QVDownloaderTest, FreshCacheFetchesStoresAndHandsOverTheMessage) {
  // With an empty version address there is no version check, and the data request goes out first.
  QVDownloader* downloader = start("");
  engine::HttpRequest* request = onlyPending();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->getUrl(), kData);
  EXPECT_EQ(request->getRequestType(), engine::HttpRequest::Type::Get);
  EXPECT_TRUE(http_.sent().back().immediate);
  EXPECT_GT(request->getMaxResponseBytes(), 0u);
  EXPECT_EQ(downloader->cachePath(), writable_.pathWithSlash() + "protodata/main.pbuf");

  http_.respond(request, 200, validBytes(42));
  EXPECT_EQ(ready_, 1);
  EXPECT_EQ(failed_, 0);
  EXPECT_EQ(message_.user_id(), 42u);
  EXPECT_TRUE(fs::exists(cache()));
  EXPECT_EQ(store_.flushed().at("data_main_ts"), engine::UserDefaultValue(director_.director()->now()));
  EXPECT_TRUE(scene_->getChildrenCount() == 0) << "it leaves once done";
}

TEST_F(QVDownloaderTest, YoungCacheIsUsedWithoutAskingTheNetwork) {
  writeCache(validBytes(7));
  // At 29 minutes the cache still counts as young, so neither address is asked.
  store_.setDoubleForKey("data_main_ts", director_.director()->now() - 29 * 60);
  start();
  EXPECT_TRUE(http_.sent().empty());
  EXPECT_EQ(ready_, 1);
  EXPECT_EQ(message_.user_id(), 7u);
  EXPECT_TRUE(scene_->getChildrenCount() == 0);
}

TEST_F(QVDownloaderTest, UnchangedVersionRevalidatesTheCacheOrRefetchesAMissingOne) {
  writeCache(validBytes(7));
  // No timestamp is stored, so the cache is not young and the version is checked. The line break
  // in the answer "12\n" is accepted.
  store_.setIntegerForKey("data_main_version", 12);
  start();
  http_.respond(pendingTo(kVersion), 200, "12\n");
  EXPECT_EQ(sentTo(kData), 0u);
  EXPECT_EQ(ready_, 1);
  EXPECT_EQ(store_.flushed().at("data_main_ts"), engine::UserDefaultValue(director_.director()->now()));

  // The version still matches but the file is gone, so the data must be fetched all the same. The
  // timestamp from the first round is cleared so that the version is asked again.
  fs::remove(cache());
  store_.setDoubleForKey("data_main_ts", 0);
  start();
  http_.respond(pendingTo(kVersion), 200, "12");
  ASSERT_TRUE(pendingTo(kData));
  http_.respond(pendingTo(kData), 200, validBytes(8));
  EXPECT_EQ(ready_, 2);
  EXPECT_EQ(message_.user_id(), 8u);
}

TEST_F(QVDownloaderTest, NewVersionIsStoredOnlyOnceItsDataIsWritten) {
  writeCache(validBytes(7));
  store_.setIntegerForKey("data_main_version", 12);
  start();
  http_.respond(pendingTo(kVersion), 200, "13");
  EXPECT_EQ(store_.getIntegerForKey("data_main_version"), 12);
  // Four refusals use up the attempts. Had 13 been stored by then, the next start would find the
  // version unchanged and keep the old data for user 7.
  for (int attempt = 0; attempt < 4; ++attempt) http_.respond(pendingTo(kData), 500, "");
  EXPECT_EQ(failed_, 1);
  EXPECT_EQ(store_.getIntegerForKey("data_main_version"), 12) << "the old data is not taken for the new version";

  start();
  http_.respond(pendingTo(kVersion), 200, "13");
  http_.respond(pendingTo(kData), 200, validBytes(9));
  EXPECT_EQ(store_.flushed().at("data_main_version"), engine::UserDefaultValue(int64_t{13}));
  EXPECT_EQ(ready_, 1);
}

TEST_F(QVDownloaderTest, FourFailedDataAnswersGiveUpOnce) {
  start("");
  // A refusal, bytes that are no message, a message lacking its required fields, a timeout.
  LogPacket partial;
  // The partial serializer skips the check for required fields, which makes it possible to build
  // bytes without start_time.
  partial.set_user_id(1);
  // A status of -1 marks a request that fails without any answer.
  const std::pair<long, std::string> answers[] = {
      {503, ""}, {200, "not a message"}, {200, partial.SerializePartialAsString()}, {-1, ""}};
  for (const auto& [status, body] : answers) {
    // A failed data request is repeated at once, with no time passing in between, unlike a version
    // check.
    ASSERT_TRUE(pendingTo(kData));
    if (status < 0) {
      http_.fail(pendingTo(kData), "timed out");
    } else {
      http_.respond(pendingTo(kData), status, body);
    }
  }
  EXPECT_EQ(failed_, 1);
  EXPECT_EQ(ready_, 0);
  EXPECT_EQ(sentTo(kData), 4u) << "no fifth request";
  EXPECT_TRUE(http_.pending().empty());
  EXPECT_TRUE(scene_->getChildrenCount() == 0);
}

TEST_F(QVDownloaderTest, FailedVersionChecksRetryAfterASecond) {
  start();
  // The whole answer must be a number: "12abc" is refused although it begins with one, and so is
  // an empty body.
  const std::pair<long, const char*> answers[] = {{500, ""}, {200, "twelve"}, {200, "12abc"}, {200, ""}};
  for (const auto& [status, body] : answers) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(pendingTo(kVersion));
    http_.respond(pendingTo(kVersion), status, body);
    // Nothing is sent 0.9 seconds after a failure; by 1.1 seconds the next check is out, except
    // after the fourth, which gives up.
    director_.advance(0.9f);
    EXPECT_TRUE(http_.pending().empty());
    director_.advance(0.2f);
  }
  EXPECT_EQ(failed_, 1);
  EXPECT_EQ(sentTo(kVersion), 4u);
  EXPECT_EQ(sentTo(kData), 0u);
  EXPECT_EQ(store_.getIntegerForKey("data_main_version"), 0);
}

TEST_F(QVDownloaderTest, AnswerAfterLeavingTheSceneIsIgnored) {
  QVDownloader* downloader = start("");
  // Without this reference, removal from the scene could destroy the node before the late answer
  // arrives. The release at the end balances it.
  downloader->retain();
  downloader->removeFromParent();
  http_.respond(onlyPending(), 200, validBytes(3));
  EXPECT_EQ(ready_, 0);
  EXPECT_FALSE(fs::exists(cache()));
  downloader->release();
}

TEST_F(QVDownloaderTest, NamesThatAreNotOneFileAreRefused) {
  // The name becomes a file name under protodata, so one that is empty or would lead to another
  // directory yields no downloader.
  for (const char* name : {"", "..", "../x", "a/b"}) {
    EXPECT_EQ(QVDownloader::create(name, kData, &message_), nullptr) << name;
  }
  // Without a message there is nothing to parse the data into.
  EXPECT_EQ(QVDownloader::create("main", kData, nullptr), nullptr);
}

}  // namespace
}  // namespace core_test
