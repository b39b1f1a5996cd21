// A lobby message as the server sends it, put in the lobby's cache and shown by the main menu: its
// cards built, laid out and drawn for a few frames, and a tap on the grid. Nothing may crash; every
// card shown lies on the grid inside the container, no two shown cards overlap, and the container
// is never narrower than the window nor wider than the spans allow.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "com/quorvinlabs/lobby2.pb.h"
#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "core/resource_manager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/ManualFrameClock.h"
#include "engine/base/ManualWallClock.h"
#include "engine/render/NullRenderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/OBCardNode.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxLobbyBytes = 4 * 1024 * 1024;  // the lobby downloader's cap
constexpr double kStartTime = 1700000000.0;
constexpr float kFrame = 1.0f / 60;

// Unlike assert, this still fires in builds with NDEBUG, and the abort is what the fuzzer reports
// as a finding.
void check(bool condition) {
  if (!condition) std::abort();
}

// Created on the first call and kept for the whole process. The path is allocated and never freed,
// so the exit hook, which calls back in here, still finds it valid.
const fs::path& scratch() {
  static const fs::path* path = [] {
    std::string pattern = (fs::temp_directory_path() / "quorvin-fuzz-lobby-XXXXXX").string();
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

void checkGrid(const MainMenuLayer& lobby) {
  const engine::Size container = lobby.getContainer()->getContentSize();
  check(container.width >= engine::Director::getInstance()->getWinSize().width);
  float spans = 0;
  // A negative span counts as zero, so it cannot lower the width bound below. Hidden cards count
  // here too.
  for (const auto& card : lobby.getCards()) spans += std::max(card->getXSpan(), 0);
  // One span of slack at 260 units each, with a floor of 1024: spans totalling 6 allow (6 + 1) *
  // 260 = 1820, while 2 would give 780 and so allow 1024.
  check(container.width <= std::max(1024.0f, (spans + 1) * 260));
  std::vector<engine::Rect> shown;
  for (const auto& card : lobby.getCards()) {
    if (!card->isVisible()) continue;
    const engine::Rect box = card->getBoundingBox();
    check(box.getMinX() >= 0 && box.getMaxX() <= container.width + 0.01f);
    check(box.getMinY() >= 0 && box.getMaxY() <= container.height + 0.01f);
    for (const engine::Rect& other : shown) {
      // Two boxes are apart once one ends, on either axis, before the other begins. Touching edges
      // pass: x ranges 0–260 and 260–520 are apart, 0–260 and 259–519 are not unless y separates
      // them.
      const bool apart = box.getMaxX() <= other.getMinX() + 0.01f || other.getMaxX() <= box.getMinX() + 0.01f ||
                         box.getMaxY() <= other.getMinY() + 0.01f || other.getMaxY() <= box.getMinY() + 0.01f;
      check(apart);
    }
    shown.push_back(box);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxLobbyBytes) return 0;
  com::quorvinlabs::LobbyPacket2 lobbyMessage;
  // The parse serves only as a filter; the raw bytes, not this message, go into the cache file.
  if (!lobbyMessage.ParseFromArray(data, static_cast<int>(size))) return 0;
  static const bool quiet = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;

  engine::AutoreleasePool pool;
  engine::Director* director = engine::Director::getInstance();
  director->reset();
  auto frameClock = std::make_unique<engine::ManualFrameClock>();
  auto wallClock = std::make_unique<engine::ManualWallClock>(kStartTime);
  // Taken before the move empties the unique_ptr; the frames below are driven through it.
  engine::ManualFrameClock* frames = frameClock.get();
  director->setFrameClock(std::move(frameClock));
  director->setWallClock(std::move(wallClock));
  director->setRenderer(std::make_unique<engine::NullRenderer>());
  engine::View* view = engine::View::createWithFrameSize("Casino", engine::Size(1024, 768));
  view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FixedHeight);
  director->setView(view);

  const fs::path writable = scratch() / "data";
  // Clears what the previous input left, so a run depends on its own bytes alone.
  fs::remove_all(writable);
  fs::create_directories(writable / "protodata");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // lobby is created.
  std::ofstream(writable / "protodata" / "slots.pbuf", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::FileUtils::getInstance()->setWritablePath(writable.string());

  engine::MemoryUserDefault store;
  store.setDoubleForKey("data_slots_ts", kStartTime);  // a fresh cache: no request
  // Whole days since the epoch, 19675 here, the same day the manual wall clock shows.
  store.setIntegerForKey("last_daily_bonus", static_cast<int>(kStartTime / 86400));
  // The input's length picks one of seven balances from 0 to 300000; 10 bytes give 3 * 50000 =
  // 150000.
  store.setDoubleForKey("quorvin_x_coins", static_cast<double>(size % 7 * 50000));
  engine::RecordingHttpClient http;
  engine::RecordingDialogs dialogs;
  engine::RecordingDevice device;
  GameServices::Set services;
  services.userDefault = &store;
  services.http = &http;
  services.dialogs = &dialogs;
  services.device = &device;
  // The set holds pointers to locals of this function, so uninstall must run before it returns.
  GameServices::install(std::move(services));
  resource_manager::setupInitial();

  {
    engine::Scene* scene = engine::Scene::create();
    MainMenuLayer* lobby = MainMenuLayer::create({});
    check(lobby != nullptr);
    scene->addChild(lobby);
    director->runWithScene(scene);
    for (int i = 0; i < 3; ++i) {
      frames->advance(kFrame);
      director->stepFrame(kFrame);
    }
    // Checked before the tap, and lobby is not used afterwards, so the tap is free to change the
    // menu.
    checkGrid(*lobby);
    view->handleTouchBegan(0, engine::Vec2(140, 400));
    view->handleTouchEnded(0, engine::Vec2(140, 400));
    for (int i = 0; i < 3; ++i) {
      frames->advance(kFrame);
      director->stepFrame(kFrame);
    }
  }
  // The services are uninstalled last, so they are still in place while the scene and the
  // singletons are torn down.
  director->reset();
  User::destroyInstance();
  quorvin::Analytics::destroyInstance();
  GameServices::uninstall();
  return 0;
}
