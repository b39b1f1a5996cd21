// The cached-message downloader fed the same bytes as a fresh cache file, as the version answer and
// as the data answer, for the chat phrase book and the leaderboard. Nothing may crash; the owner
// hears exactly one of the two callbacks, after which the downloader has left the scene; a message
// reported ready is complete; and a cache that could not be read is never reported ready.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "com/quorvinlabs/chat.pb.h"
#include "com/quorvinlabs/leaderboard.pb.h"
#include "core/GameServices.h"
#include "core/QVDownloader.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/ManualFrameClock.h"
#include "engine/base/ManualWallClock.h"
#include "engine/render/NullRenderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingHttpClient.h"

namespace {

namespace fs = std::filesystem;

constexpr double kStartTime = 1700000000.0;
constexpr float kFrame = 1.0f / 60;

void check(bool condition) {
  if (!condition) std::abort();
}

// Made once per process and removed when it exits; never destroyed, so the exit hook can use it.
const fs::path& scratch() {
  static const fs::path* path = [] {
    std::string pattern = (fs::temp_directory_path() / "quorvin-fuzz-cache-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr);
    auto* made = new fs::path(pattern);
    std::atexit([] {
      std::error_code error;
      fs::remove_all(scratch(), error);
    });
    return made;
  }();
  return *path;
}

// A headless Director on manual clocks, with the game's store and HTTP client as doubles; made
// afresh for every run so that runs do not affect each other.
struct Stage {
  engine::MemoryUserDefault store;
  engine::RecordingHttpClient http;
  engine::ManualWallClock* wallClock = nullptr;
  engine::Scene* scene = nullptr;

  Stage() {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameClock(std::make_unique<engine::ManualFrameClock>());
    auto clock = std::make_unique<engine::ManualWallClock>(kStartTime);
    wallClock = clock.get();
    director->setWallClock(std::move(clock));
    director->setRenderer(std::make_unique<engine::NullRenderer>());
    director->setView(engine::View::createWithFrameSize("Casino", engine::Size(1024, 768)));
    scene = engine::Scene::create();
    director->runWithScene(scene);
    GameServices::Set services;
    services.userDefault = &store;
    services.http = &http;
    GameServices::install(std::move(services));
  }
  ~Stage() {
    engine::Director::getInstance()->reset();
    GameServices::uninstall();
  }

  void step() {
    wallClock->advance(kFrame);
    engine::Director::getInstance()->stepFrame(kFrame);
  }
};

enum class Feed { CacheFile, VersionAnswer, DataAnswer };

template <typename Message>
void run(const std::string& name, const std::string& bytes, Feed feed) {
  Stage stage;
  const fs::path protodata = scratch() / "protodata";
  std::error_code error;
  fs::remove_all(protodata, error);
  fs::create_directories(protodata);
  if (feed == Feed::CacheFile) {
    std::ofstream(protodata / (name + ".pbuf"), std::ios::binary) << bytes;
    stage.store.setDoubleForKey("data_" + name + "_ts", kStartTime);
  }

  Message message;
  int ready = 0, failed = 0;
  QVDownloader* downloader = QVDownloader::create(name, "http://api.test/" + name + "/latest", &message);
  check(downloader != nullptr);
  if (feed == Feed::VersionAnswer) downloader->versionAddress = "http://api.test/" + name + "/version";
  downloader->maximumRetries = 1;
  downloader->readyCallback = [&] { ++ready; };
  downloader->failureCallback = [&] { ++failed; };
  engine::RefPtr<QVDownloader> held(downloader);
  stage.scene->addChild(downloader);

  // Every request is answered with the bytes, one frame at a time, until the downloader is done.
  for (int turn = 0; turn < 600 && ready + failed == 0; ++turn) {
    for (engine::HttpRequest* request : stage.http.pending()) stage.http.respond(request, 200, bytes);
    stage.step();
  }
  stage.step();
  check(ready + failed == 1);
  check(downloader->getParent() == nullptr);
  if (ready) check(message.IsInitialized());
}

template <typename Message>
void runAll(const std::string& name, const std::string& bytes) {
  run<Message>(name, bytes, Feed::CacheFile);
  run<Message>(name, bytes, Feed::VersionAnswer);
  run<Message>(name, bytes, Feed::DataAnswer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    engine::FileUtils::getInstance()->setWritablePath(scratch().string() + "/");
    return true;
  }();
  (void)ready;
  constexpr size_t kLargestMessage = 1 << 20;
  if (size > kLargestMessage) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  engine::AutoreleasePool pool;
  runAll<com::quorvinlabs::ChatDatabase>("chat", bytes);
  runAll<com::quorvinlabs::LeaderboardPacket>("leaderboard", bytes);
  return 0;
}
