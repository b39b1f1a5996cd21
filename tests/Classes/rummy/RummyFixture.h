#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/GameServices.h"
#include "engine/base/Rect.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"

namespace rummy_test {

// A running empty scene on a headless 1024 x 768 Director with the sheets the Rummy screens read:
// the menu and table sheets of the package and the Rummy pack's sprites, staged beside it.
class RummyFixture : public ::testing::Test {
 protected:
  RummyFixture() {
    GameServices::Set services;
    services.audio = &audio_;
    GameServices::install(std::move(services));
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet :
         {"menu/items.plist", "table/items.plist", "table/bet.plist", "avatars/avatars.plist", "rummy/sprites.plist"})
      EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
    scene_ = director_.runEmptyScene();
  }
  ~RummyFixture() override { GameServices::uninstall(); }

  int playedCount(const std::string& file) const {
    const auto& calls = audio_.calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "playEffect " + file));
  }

  // A node's box in world space.
  static engine::Rect worldBox(const engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    if (const engine::Node* parent = node->getParent()) {
      const engine::Vec2 origin = parent->convertToWorldSpace(box.origin);
      box.origin = origin;
    }
    return box;
  }
  static engine::Vec2 centre(const engine::Node* node) {
    const engine::Rect box = worldBox(node);
    return {box.getMidX(), box.getMidY()};
  }

  engine::SilentAudioEngine audio_;
  engine::testing::HeadlessDirector director_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace rummy_test
