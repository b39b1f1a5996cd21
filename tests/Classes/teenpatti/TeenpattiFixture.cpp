/*
 * Sets up and takes down what a Teen Patti view test runs on: the log sink, the service doubles, a
 * fresh User, the sprite sheets and a running scene. The sink, the services and the User are
 * global, so the destructor clears them for the next test. The other methods read back recorded
 * sounds and log lines, or turn a node's points into world points for touches.
 */
#include "TeenpattiFixture.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace teenpatti_test {

TeenpattiFixture::TeenpattiFixture() {
  engine::setLogSink([this](engine::LogLevel, std::string_view line) {
    // Shares its mutex with logged(), so a line written from another thread cannot collide with a
    // search.
    std::lock_guard lock(logMutex_);
    log_.emplace_back(line);
  });
  GameServices::Set services;
  services.userDefault = &store_;
  services.http = &http_;
  services.audio = &audio_;
  GameServices::install(std::move(services));
  // Drops a User left by an earlier test, so the next getInstance() starts with these doubles
  // installed.
  User::destroyInstance();
  auto* files = engine::FileUtils::getInstance();
  files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
  auto* frames = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"table/items.plist", "table/bet.plist", "menu/items.plist", "avatars/avatars.plist",
                            "teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"}) {
    EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
  }
  scene_ = director_.runEmptyScene();
}

TeenpattiFixture::~TeenpattiFixture() {
  // The User goes while the services are still installed; the doubles, being members, die only
  // after this body.
  User::destroyInstance();
  GameServices::uninstall();
  engine::setLogSink({});
}

void TeenpattiFixture::setCoins(uint64_t coins) {
  User* user = User::getInstance();
  // Emptying the wallet first makes the balance exact: holding 1000 and asked for 250, it
  // withdraws 1000 and adds 250.
  user->withdrawCoins(user->getCoins());
  user->addCoins(static_cast<int64_t>(coins));
}

std::vector<std::string> TeenpattiFixture::effects() const {
  std::vector<std::string> played;
  const std::string prefix = "playEffect ";
  for (const std::string& call : audio_.calls()) {
    if (call.rfind(prefix, 0) == 0) played.push_back(call.substr(prefix.size()));
  }
  return played;
}

int TeenpattiFixture::effectCount(const std::string& file) const {
  const auto played = effects();
  return static_cast<int>(std::count(played.begin(), played.end(), file));
}

bool TeenpattiFixture::logged(const std::string& text) const {
  std::lock_guard lock(logMutex_);
  return std::any_of(log_.begin(), log_.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

engine::Vec2 TeenpattiFixture::centreOf(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

engine::Vec2 TeenpattiFixture::world(const engine::Node* node, const engine::Vec2& local) {
  return node->convertToWorldSpace(local);
}

}  // namespace teenpatti_test
