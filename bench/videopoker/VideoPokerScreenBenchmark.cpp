// The video poker screen on a headless Director with the generated content: making the screen (the
// scene change into it), the work of the frame that a tap on DEAL or DRAW runs, and one frame of
// the screen while its cards turn. Each stays far inside one frame at 60 fps.
#include <benchmark/benchmark.h>

#include <memory>

#include "com/quorvinlabs/messages.pb.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "core/resource_manager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "tests/support/HeadlessDirector.h"
#include "videopoker/VideoPokerLayer.h"

namespace {

using com::quorvinlabs::VideoPokerGameType;

// The services and content the screen needs, with a wallet that never runs dry.
class Screen {
 public:
  Screen() {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});  // a line for every hand judged
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.dialogs = &dialogs_;
    services.device = &device_;
    GameServices::install(std::move(services));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
    resource_manager::setupInitial();
    ready_ = engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("videopoker/items.plist");
    scene_ = director_.runEmptyScene();
    User::getInstance()->addCoins(int64_t{1} << 50);
  }
  ~Screen() {
    director_.director()->reset();
    User::destroyInstance();
    GameServices::uninstall();
    engine::setLogSink({});
  }

  bool ready() const { return ready_; }
  engine::Scene* scene() const { return scene_; }
  void frames(float seconds) { director_.advance(seconds); }
  void frame() { director_.step(); }

 private:
  engine::MemoryUserDefault store_;
  engine::RecordingHttpClient http_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::testing::HeadlessDirector director_;
  engine::Scene* scene_ = nullptr;
  bool ready_ = false;
};

VideoPokerLayer* openScreen(Screen& screen, int variant) {
  VideoPokerLayer* layer = VideoPokerLayer::create(static_cast<VideoPokerGameType>(variant));
  if (layer) screen.scene()->addChild(layer);
  return layer;
}

// A new screen of the variant, shown and taken off again.
void BM_CreateScreen(benchmark::State& state) {
  Screen screen;
  if (!screen.ready()) return state.SkipWithError("the video poker content is not generated");
  for (auto _ : state) {
    engine::AutoreleasePool pool;
    VideoPokerLayer* layer = openScreen(screen, static_cast<int>(state.range(0)));
    if (!layer || !layer->isPlayable()) return state.SkipWithError("the screen cannot be made");
    layer->removeFromParent();
  }
}
BENCHMARK(BM_CreateScreen)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// DEAL (the deck shuffled, five new cards, the wallet charged) and DRAW (every card replaced); the
// cards turn and the hand is paid between the timed taps.
void BM_DealAndDrawTaps(benchmark::State& state) {
  Screen screen;
  if (!screen.ready()) return state.SkipWithError("the video poker content is not generated");
  VideoPokerLayer* layer = openScreen(screen, 0);
  if (!layer) return state.SkipWithError("the screen cannot be made");
  for (auto _ : state) {
    layer->dealClicked();
    state.PauseTiming();
    screen.frames(1);
    state.ResumeTiming();
    layer->drawClicked();
    state.PauseTiming();
    screen.frames(1);
    if (layer->getPhase() != VideoPokerLayer::Phase::Idle) return state.SkipWithError("the hand did not end");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DealAndDrawTaps)->Unit(benchmark::kMicrosecond);

// One frame of the screen (timers, actions, the whole tree visited) while a hand is dealt.
void BM_ScreenFrame(benchmark::State& state) {
  Screen screen;
  if (!screen.ready()) return state.SkipWithError("the video poker content is not generated");
  VideoPokerLayer* layer = openScreen(screen, 4);
  if (!layer) return state.SkipWithError("the screen cannot be made");
  layer->dealClicked();
  for (auto _ : state) screen.frame();
}
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
