#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "com/quorvinlabs/messages.pb.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "core/resource_manager.h"
#include "engine/base/Create.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/PluginManager.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingDownloader.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SilentAudioEngine.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"
#include "videopoker/VideoPokerLayer.h"

namespace videopoker_test {

using com::quorvinlabs::VideoPokerGameType;

// The video poker screen with a stacked deck: while `stack` names cards, each draw gives the next
// of them (made from its text, "2z" for a wild deuce) instead of a card off the shuffled deck; with
// failAt set, the draw of that number (from 1, counted from when it is set) finds the deck empty.
class StackedLayer : public VideoPokerLayer {
 public:
  static StackedLayer* create(VideoPokerGameType variant) { return engine::create<StackedLayer>(variant); }

  void stackCards(const std::string& specs) {
    for (const auto& card : Card::readList(specs)) stack.push_back(card);
  }

  std::deque<engine::RefPtr<Card>> stack;
  int failAt = 0;

 protected:
  Card* drawCard() override {
    if (failAt > 0 && --failAt == 0) return nullptr;
    if (stack.empty()) return VideoPokerLayer::drawCard();
    dealt_.push_back(stack.front());  // the screen's card nodes do not keep their cards alive
    stack.pop_front();
    return dealt_.back().get();
  }

 private:
  CardList dealt_;
};

// A headless Director on the generated package with the game's services as doubles and the
// requests for chips counted.
class ScreenFixture : public ::testing::Test {
 protected:
  explicit ScreenFixture(const engine::Size& framePixels = engine::Size(1024, 768)) : director_(framePixels) {
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.audio = &audio_;
    services.plugins = &plugins_;
    services.makeDownloader = [] { return std::make_unique<engine::RecordingDownloader>(); };
    GameServices::install(std::move(services));
    // The folders the game makes at start go to a folder of the test's own, not the user's.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable_.pathWithSlash());
    // The video poker pack as the asset generator stages it, as if installed.
    files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
    resource_manager::setupInitial();
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : {"table/items.plist", "videopoker/items.plist"}) {
      EXPECT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
    }
    director_.director()->getEventDispatcher()->addCustomEventListener("qv_buy_chips",
                                                                       [this](engine::EventCustom*) { ++buyChips_; });
    scene_ = director_.runEmptyScene();
  }
  ~ScreenFixture() override {
    director_.director()->reset();
    User::destroyInstance();
    GameServices::uninstall();
  }

  static User* user() { return User::getInstance(); }
  void setCoins(uint64_t coins) {
    User* wallet = user();
    wallet->withdrawCoins(wallet->getCoins());
    wallet->addCoins(static_cast<int64_t>(coins));
  }

  // A screen of the variant on the running scene.
  StackedLayer* open(VideoPokerGameType variant) {
    StackedLayer* layer = StackedLayer::create(variant);
    EXPECT_NE(layer, nullptr);
    if (layer) scene_->addChild(layer);
    return layer;
  }

  int playedCount(const std::string& file) const {
    const auto& calls = audio_.calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "playEffect " + file));
  }

  // The first node of that type in the running scene's tree.
  template <typename T>
  static T* find(engine::Node* node = engine::Director::getInstance()->getRunningScene()) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren()) {
      if (T* found = find<T>(child)) return found;
    }
    return nullptr;
  }

  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
  }

  engine::testing::TemporaryDirectory writable_;
  engine::MemoryUserDefault store_;
  engine::RecordingHttpClient http_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::SilentAudioEngine audio_;
  engine::PluginManager plugins_;
  engine::testing::HeadlessDirector director_;
  engine::Scene* scene_ = nullptr;
  int buyChips_ = 0;
};

}  // namespace videopoker_test
