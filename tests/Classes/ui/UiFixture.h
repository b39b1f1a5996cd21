#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/GameServices.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"

namespace ui_test {

// A headless Director running an empty scene, the menu sheet of the generated package loaded and
// the silent audio engine installed, so that the sounds played can be read back.
class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(const engine::Size& framePixels = engine::Size(1024, 768)) : director_(framePixels) {
    GameServices::Set services;
    services.audio = &audio_;
    GameServices::install(std::move(services));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu/items.plist"));
    scene_ = director_.runEmptyScene();
  }
  ~UiFixture() override { GameServices::uninstall(); }

  bool played(const std::string& file) const {
    const auto& calls = audio_.calls();
    return std::find(calls.begin(), calls.end(), "playEffect " + file) != calls.end();
  }

  engine::SilentAudioEngine audio_;
  engine::testing::HeadlessDirector director_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace ui_test
