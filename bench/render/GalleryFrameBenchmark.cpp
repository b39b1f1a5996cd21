#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "platform/desktop/Gallery.h"

namespace {

// One whole frame of a gallery screen at 1024 x 768 on the offscreen context: the loop turn
// (actions, particles, the visit that records the batches) and the GL drawing, waited for.
void galleryFrame(benchmark::State& state, const char* screen) {
  auto context = engine::OffscreenGLContext::create(1024, 768);
  auto renderer = context ? engine::GLRenderer::create(&engine::OffscreenGLContext::procAddress) : nullptr;
  if (!renderer) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  renderer->setTarget(context->framebuffer(), 1024, 768);
  engine::GLRenderer* gl = renderer.get();
  engine::Director* director = engine::Director::getInstance();
  director->reset();
  director->setRenderer(std::move(renderer));
  engine::View* view = engine::View::createWithFrameSize("Casino", engine::Size(1024, 768));
  view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FixedHeight);
  director->setView(view);
  if (!Gallery::loadResources()) {
    state.SkipWithError("the package is not built");
    director->reset();
    return;
  }
  director->runWithScene(Gallery::createScene(screen));
  for (int i = 0; i < 60; ++i) director->stepFrame(1.0f / 60);  // particles at their steady count
  gl->finish();
  for (auto _ : state) {
    director->stepFrame(1.0f / 60);
    gl->finish();
  }
  const auto& stats = gl->lastFrameStats();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["submitted"] = static_cast<double>(stats.submissions);
  state.counters["vertices"] = static_cast<double>(stats.vertices);
  director->reset();
}

BENCHMARK_CAPTURE(galleryFrame, busy, Gallery::kBusiest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(galleryFrame, labels, "labels")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(galleryFrame, clipping, "clipping")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
