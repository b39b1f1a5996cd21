/*
 * Sets the shared Director up to draw into an offscreen framebuffer and steps it one frame at a
 * time for the benchmarks. The GL context belongs to the frame object, while the renderer is
 * handed to the Director and only borrowed here.
 */
#include "bench/support/OffscreenFrame.h"

#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenGLContext.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

namespace {
constexpr int kWidth = 1024, kHeight = 768;
}  // namespace

std::unique_ptr<OffscreenFrame> OffscreenFrame::start(benchmark::State& state) {
  auto context = engine::OffscreenGLContext::create(kWidth, kHeight);
  auto renderer = context ? engine::GLRenderer::create(&engine::OffscreenGLContext::procAddress) : nullptr;
  if (!renderer) {
    state.SkipWithError("no offscreen OpenGL context");
    return nullptr;
  }
  renderer->setTarget(context->framebuffer(), kWidth, kHeight);
  // Taken before the move below, which leaves the unique_ptr empty.
  engine::GLRenderer* gl = renderer.get();
  engine::Director* director = engine::Director::getInstance();
  director->reset();
  director->setRenderer(std::move(renderer));
  engine::View* view = engine::View::createWithFrameSize("Casino", engine::Size(kWidth, kHeight));
  view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::FixedHeight);
  director->setView(view);
  return std::unique_ptr<OffscreenFrame>(new OffscreenFrame(std::move(context), gl));
}

OffscreenFrame::OffscreenFrame(std::unique_ptr<engine::OffscreenGLContext> context, engine::GLRenderer* gl)
    : context_(std::move(context)), gl_(gl) {}

// Defined here because the header only forward-declares the context, and unique_ptr needs the full
// type to delete it.
OffscreenFrame::~OffscreenFrame() = default;

void OffscreenFrame::finish() const {
  gl_->finish();
}

void OffscreenFrame::step() const {
  // The step is a fixed 1/60 s however long the frame took, so animations advance equally on slow
  // and fast machines.
  engine::Director::getInstance()->stepFrame(1.0f / 60);
  gl_->finish();
}

void OffscreenFrame::report(benchmark::State& state) const {
  const auto& stats = gl_->lastFrameStats();
  // kIsRate divides by the elapsed time: 600 frames in 3 s report 200.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
  state.counters["vertices"] = static_cast<double>(stats.vertices);
}
