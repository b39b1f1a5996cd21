/*
 * Prepares the surroundings of a game screen for each test and takes them down afterwards. The
 * constructor records the log, installs the HTTP and audio doubles in GameServices, loads the
 * sprite sheets and starts an empty scene; a test then asks what the screen played and logged. The
 * sink and the log queries share the recorded lines under one mutex.
 */
#include "tests/support/GameScreenFixture.h"

#include <algorithm>

#include "core/GameServices.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

GameScreenFixture::GameScreenFixture(std::initializer_list<const char*> sheets, const engine::Size& framePixels)
    : director_(framePixels) {
  engine::setLogSink([this](engine::LogLevel, std::string_view line) {
    std::lock_guard lock(logMutex_);
    log_.emplace_back(line);
  });
  GameServices::Set services;
  services.http = &http_;
  services.audio = &audio_;
  GameServices::install(std::move(services));
  if (sheets.size() > 0) {
    auto* files = engine::FileUtils::getInstance();
    // Has to come before the loads below, which name their sheets by relative path.
    files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
  }
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"table/items.plist", "table/bet.plist", "menu/items.plist", "avatars/avatars.plist"})
    EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
  for (const char* sheet : sheets) EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
  scene_ = director_.runEmptyScene();
}

GameScreenFixture::~GameScreenFixture() {
  GameServices::uninstall();
  // The sink's lambda holds this, so it must be gone before log_ and its mutex are.
  engine::setLogSink({});
}

std::vector<std::string> GameScreenFixture::effects() const {
  std::vector<std::string> played;
  const std::string prefix = "playEffect ";
  for (const std::string& call : audio_.calls()) {
    // rfind at position 0 tests for a prefix: "playEffect win.mp3" is kept as "win.mp3", other
    // calls are passed over.
    if (call.rfind(prefix, 0) == 0) played.push_back(call.substr(prefix.size()));
  }
  return played;
}

int GameScreenFixture::effectCount(const std::string& file) const {
  auto played = effects();
  return static_cast<int>(std::count(played.begin(), played.end(), file));
}

bool GameScreenFixture::logged(const std::string& text) const {
  std::lock_guard lock(logMutex_);
  return std::any_of(log_.begin(), log_.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void GameScreenFixture::clearLog() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

engine::Vec2 GameScreenFixture::worldPosition(const engine::Node* node) {
  // A position is in the parent's space, so the parent converts it; without a parent it is
  // returned as it is.
  return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace engine::testing
