#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/OffscreenFrame.h"
#include "engine/render/GLRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "platform/desktop/Gallery.h"

namespace {

// One whole frame of a gallery screen at 1024 x 768 on the offscreen context: the loop turn
// (actions, particles, the visit that records the batches) and the GL drawing, waited for.
void galleryFrame(benchmark::State& state, const char* screen) {
  const auto frame = OffscreenFrame::start(state);
  if (!frame) return;
  engine::Director* director = engine::Director::getInstance();
  if (!Gallery::loadResources()) {
    state.SkipWithError("the package is not built");
    director->reset();
    return;
  }
  director->runWithScene(Gallery::createScene(screen));
  for (int i = 0; i < 60; ++i) director->stepFrame(1.0f / 60);  // particles at their steady count
  frame->finish();
  for (auto _ : state) frame->step();
  frame->report(state);
  state.counters["submitted"] = static_cast<double>(frame->gl().lastFrameStats().submissions);
  director->reset();
}

BENCHMARK_CAPTURE(galleryFrame, busy, Gallery::kBusiest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(galleryFrame, labels, "labels")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(galleryFrame, clipping, "clipping")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
