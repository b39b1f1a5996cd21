/*
 * Runs the client's analytics upload, pack download and cached message download against the live
 * server and checks both ends. Results are read from the server's database and request log, from
 * the files below the writable folder and from the client's own flags. Three clocks matter:
 * pumpUntil waits in real time for answers, director_.advance moves game time for timers, and the
 * wall clock decides the age of a cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LiveServerFixture.h"
#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/lobby2.pb.h"
#include "com/quorvinlabs/log.pb.h"
#include "core/Analytics.h"
#include "core/QVDownloader.h"
#include "core/QuorvinAssets.h"
#include "engine/scene/Scene.h"

namespace core_integration {
namespace {

namespace fs = std::filesystem;
using com::quorvinlabs::LogPacket;

class ContentServerTest : public LiveServerFixture {};

TEST_F(ContentServerTest, AnalyticsBatchesAreDecodedAndStoredByTheServer) {
  quorvin::Analytics* analytics = quorvin::Analytics::getInstance();
  analytics->event(LogPacket::SCENE_OPEN, "name", "lobby");
  analytics->custom("oldchips", "amount", "1.5K");
  // Just past ten seconds of game time, when the collected events are sent. Both travel in a
  // single upload, hence one batch row and two event rows.
  director_.advance(10.1f);
  ASSERT_TRUE(analytics->isUploading());
  ASSERT_TRUE(pumpUntil([&] { return !analytics->isUploading(); }));

  auto batches = query("SELECT user_id, start_time FROM analytics_batches");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0][0], "-1") << "no account";
  auto events = query("SELECT event, custom_event, args FROM analytics_events ORDER BY seq");
  ASSERT_EQ(events.size(), 2u);
  // The query returns each column as text, so the event number is compared as a string.
  EXPECT_EQ(events[0][0], std::to_string(LogPacket::SCENE_OPEN));
  EXPECT_NE(events[0][2].find("lobby"), std::string::npos);
  EXPECT_EQ(events[1][0], std::to_string(LogPacket::CUSTOM));
  EXPECT_EQ(events[1][1], "oldchips");
  EXPECT_NE(events[1][2].find("1.5K"), std::string::npos);
}

TEST_F(ContentServerTest, PackIsDownloadedAndUnpackedBelowRemote) {
  writePack(5, "teenpatti", {{"teenpatti/sprites.plist", "<plist/>"}, {"teenpatti/sound/deal.mp3", "mp3"}});
  QuorvinAssets assets;
  ASSERT_TRUE(assets.init());
  // 0 stands for no answer yet; the callback replaces it with 200 or 500.
  int code = 0;
  assets.completionCallback = [&](int c) { code = c; };
  assets.download("teenpatti");
  ASSERT_TRUE(pumpUntil([&] { return code != 0; }));
  EXPECT_EQ(code, 200);
  EXPECT_TRUE(assets.isDownloaded("teenpatti"));
  EXPECT_TRUE(fs::exists(writable_.path() / "Remote" / "teenpatti" / "sound" / "deal.mp3"));

  // Without this reset the next wait would end at once on the 200 of the first download.
  code = 0;
  assets.download("rummy");  // not served
  ASSERT_TRUE(pumpUntil([&] { return code != 0; }));
  EXPECT_EQ(code, 500);
  EXPECT_FALSE(assets.isDownloaded("rummy"));
}

TEST_F(ContentServerTest, PackWithEntriesOutsideItsFolderIsRefused) {
  // The first entry is in the pack's own folder and the second in another pack's. One such entry
  // is enough to refuse the whole pack, and the other folder must not even be created.
  writePack(2, "rummy", {{"rummy/a.png", "a"}, {"teenpatti/sprites.plist", "overwrites another pack"}});
  QuorvinAssets assets;
  ASSERT_TRUE(assets.init());
  int code = 0;
  assets.completionCallback = [&](int c) { code = c; };
  assets.download("rummy");
  ASSERT_TRUE(pumpUntil([&] { return code != 0; }));
  EXPECT_EQ(code, 500);
  EXPECT_FALSE(fs::exists(writable_.path() / "Remote" / "teenpatti"));
  EXPECT_FALSE(assets.isDownloaded("rummy"));
}

// Starts one cached download and records its outcome. The callbacks hold a pointer to this object,
// so it must stay in place and outlive the download; the downloader itself is handed to the scene.
class CachedDownload {
 public:
  CachedDownload(engine::Scene* scene, const std::string& name, const std::string& data, const std::string& version,
                 google::protobuf::MessageLite* message) {
    QVDownloader* downloader = QVDownloader::create(name, data, message);
    // The address and the callbacks are set before addChild, because a fresh cache reports ready
    // while the child is being added.
    downloader->versionAddress = version;
    downloader->readyCallback = [this] { ready = true; };
    downloader->failureCallback = [this] { failed = true; };
    scene->addChild(downloader);
  }
  bool done() const { return ready || failed; }
  bool ready = false;
  bool failed = false;
};

TEST_F(ContentServerTest, LobbyIsCachedUntilItExpiresAndThenRevalidated) {
  engine::Scene* scene = director_.runEmptyScene();
  const std::string data = baseUrl() + "/lobby4/slots?parent=slots&platform=android";
  const std::string version = baseUrl() + "/lobby4/slots/version";
  com::quorvinlabs::LobbyPacket2 lobby;

  CachedDownload first(scene, "lobby_slots", data, version, &lobby);
  ASSERT_TRUE(pumpUntil([&] { return first.done(); }));
  ASSERT_TRUE(first.ready);
  EXPECT_TRUE(lobby.IsInitialized());
  EXPECT_EQ(serverRequestsMatching("GET /lobby4/slots/version 200"), 1u);
  // The log line carries the path without its query, so parent and platform do not appear. With
  // the status right after the path, the version request does not match.
  EXPECT_EQ(serverRequestsMatching("GET /lobby4/slots 200"), 1u);

  // The cache is still fresh at 29 minutes and has expired at 29 + 2 = 31. Only the wall clock
  // moves, so no timer fires.
  director_.wallClock().advance(29 * 60);
  CachedDownload young(scene, "lobby_slots", data, version, &lobby);
  // Checked without pumping the queue: the message must come from the cache during construction.
  EXPECT_TRUE(young.ready) << "a young cache needs no request";

  director_.wallClock().advance(2 * 60);
  CachedDownload expired(scene, "lobby_slots", data, version, &lobby);
  ASSERT_TRUE(pumpUntil([&] { return expired.done(); }));
  EXPECT_TRUE(expired.ready);
  // Expiry costs one more version check, and the equal version lets the cached data serve again,
  // so the data count stays at 1.
  EXPECT_EQ(serverRequestsMatching("GET /lobby4/slots/version 200"), 2u);
  EXPECT_EQ(serverRequestsMatching("GET /lobby4/slots 200"), 1u) << "the same version is not fetched again";
}

TEST_F(ContentServerTest, ChatPhraseBookComesThroughTheSameCache) {
  engine::Scene* scene = director_.runEmptyScene();
  com::quorvinlabs::ChatDatabase chat;
  CachedDownload download(scene, "chat", baseUrl() + "/chat/latest", baseUrl() + "/chat/version", &chat);
  ASSERT_TRUE(pumpUntil([&] { return download.done(); }));
  EXPECT_TRUE(download.ready);
  EXPECT_TRUE(fs::exists(writable_.path() / "protodata" / "chat.pbuf"));

  com::quorvinlabs::LobbyPacket2 missing;
  CachedDownload unknown(scene, "lobby_none", baseUrl() + "/lobby4/none", baseUrl() + "/lobby4/none/version", &missing);
  // Pumping does not move game time, so a retry timer would never fire by itself. Each round waits
  // until a timer exists, then steps past its second; the bound of four keeps a download that
  // never gives up from looping forever.
  for (int attempt = 0; attempt < 4 && !unknown.done(); ++attempt) {
    ASSERT_TRUE(pumpUntil([&] { return director_.director()->getScheduler()->timerCount() > 0 || unknown.done(); }));
    director_.advance(1.1f);  // the version check is retried a second later
  }
  ASSERT_TRUE(pumpUntil([&] { return unknown.done(); }));
  EXPECT_TRUE(unknown.failed);
}

}  // namespace
}  // namespace core_integration
