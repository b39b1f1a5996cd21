/*
 * Joins a headless game client to a server running in the same process. The constructor starts the
 * harness, points GameServices at its port and runs an empty scene; a test then logs in, finds a
 * table, shows a screen and waits with runUntil(), which steps the Director in real time. The
 * destructor takes this apart in the opposite direction: screen first, then user and services.
 */
#include "tests/support/LiveTableFixture.h"

#include <chrono>
#include <thread>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "server/base/ServerLog.h"

namespace quorvin::server::tables::testing {

// The HTTP and WebSocket clients are built on the Director's main-thread queue, so director_ has
// to stay declared before them.
LiveTableFixture::LiveTableFixture(GameCatalog games, TableSettings settings, std::initializer_list<const char*> sheets)
    : harness_(std::move(games), std::move(settings), QUORVIN_TEST_SERVER_ASSETS),
      http_(director_.director()->getMainThreadQueue()),
      sockets_(director_.director()->getMainThreadQueue()) {
  setServerLogSink([this](std::string_view line) {
    std::lock_guard lock(logMutex_);
    serverLog_.emplace_back(line);
  });
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(writable_.pathWithSlash());
  files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"table/items.plist", "table/bet.plist", "menu/items.plist", "avatars/avatars.plist"})
    EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
  for (const char* sheet : sheets) EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
  GameServices::Set services;
  services.userDefault = &store_;
  services.http = &http_;
  services.dialogs = &dialogs_;
  services.device = &device_;
  services.audio = &audio_;
  services.webSockets = &sockets_;
  services.launchLobby = [this] { ++lobbyLaunches_; };
  // The port is known only once the harness has been constructed, which the initializer list has
  // done by now.
  services.settings.apiHost = "http://127.0.0.1:" + std::to_string(harness_.port());
  GameServices::install(std::move(services));
  scene_ = director_.runEmptyScene();
}

LiveTableFixture::~LiveTableFixture() {
  // The screen goes while User and the services still exist, since its exit handlers may use them.
  // It may have left the scene already, hence the check for a parent.
  if (screen_ && screen_->getParent()) screen_->removeFromParent();
  screen_ = nullptr;
  // One more frame after the removal, with the services still installed.
  director_.step();
  User::destroyInstance();
  GameServices::uninstall();
  setServerLogSink({});
  // The sink is cleared by now, and the lock covers a line that was still being added.
  if (HasFailure()) {
    std::lock_guard lock(logMutex_);
    for (const std::string& line : serverLog_) std::fprintf(stderr, "server: %s\n", line.c_str());
  }
}

::testing::AssertionResult LiveTableFixture::logInAsGuest() {
  User* user = User::getInstance();
  user->loginAsGuest();
  if (runUntil([&] { return user->isLoggedIn(); }, 10)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no guest login within 10 s";
}

std::string LiveTableFixture::findTable(const std::string& game, const std::string& arguments) {
  const User* user = User::getInstance();
  return harness_.findTable({user->getUserId(), user->getSecret()}, game, arguments);
}

void LiveTableFixture::show(engine::Node* screen) {
  // The reference keeps the node alive even if the game removes it from the scene, so the
  // destructor can still ask for its parent.
  screen_ = screen;
  scene_->addChild(screen);
}

bool LiveTableFixture::runUntil(const std::function<bool()>& done, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto last = Clock::now();
  while (Clock::now() < end) {
    const auto now = Clock::now();
    // Steps by the time since the previous turn, so the sleep and any slow frame are counted in
    // the next dt. The first dt is close to zero.
    director_.step(std::chrono::duration<float>(now - last).count());
    last = now;
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked once more because the condition may have come true during the last sleep. With zero
  // seconds no frame is run and this is the only check.
  return done();
}

engine::Vec2 LiveTableFixture::centreOf(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  // The middle is taken in the node's own space: a 200 x 100 node converts the point (100, 50).
  return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

}  // namespace quorvin::server::tables::testing
