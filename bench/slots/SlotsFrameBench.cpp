/*
 * Times whole frames of a running slot machine, from game logic to finished GL work. It installs
 * in-memory, recording and silent services in place of real ones, builds the machine's screen,
 * lets it warm up, then steps one frame per iteration and restarts the reels whenever they stop.
 * The frame helper must start before the scene is built, and the Director is reset before the user
 * and the services go.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/OffscreenFrame.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "core/resource_manager.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SilentAudioEngine.h"
#include "slots/SlotLayer.h"
#include "slots/SlotLines.h"

namespace {

// One whole frame of a slot machine that spins without pause, at 1024 x 768 on the offscreen
// context (llvmpipe): the loop turn (reels, overlay, actions) and the GL drawing, waited for.
void spinningMachine(benchmark::State& state, const char* machine) {
  const auto frame = OffscreenFrame::start(state);
  if (!frame) return;
  engine::Director* director = engine::Director::getInstance();
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(QUORVIN_RESOURCES_DIR);
  // These three live on the stack and the services hold bare pointers to them, so uninstall() has
  // to run before this function returns.
  engine::MemoryUserDefault store;
  engine::RecordingHttpClient http;
  engine::SilentAudioEngine audio;
  GameServices::Set services;
  services.userDefault = &store;
  services.http = &http;
  services.audio = &audio;
  GameServices::install(std::move(services));
  resource_manager::setupInitial();
  resource_manager::setupSlots(machine);
  User::getInstance()->addCoins(1'000'000'000);
  engine::Scene* scene = engine::Scene::create();
  SlotLayer* screen = SlotLayer::create(machine, 1);
  if (!screen) {
    state.SkipWithError("the package is not built");
  } else {
    scene->addChild(screen);
    director->runWithScene(scene);
    // Half a second of untimed frames, then a wait for their GL work, so that start-up costs do
    // not fall on the first timed frame.
    for (int i = 0; i < 30; ++i) director->stepFrame(1.0f / 60);
    frame->finish();
    for (auto _ : state) {
      if (!screen->getReels()->isSpinning()) screen->spin();
      frame->step();
    }
    frame->report(state);
  }
  // Also reached when the package is missing, so the shared singletons are cleared either way.
  director->reset();
  User::destroyInstance();
  GameServices::uninstall();
}

BENCHMARK_CAPTURE(spinningMachine, classic, "classic")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
