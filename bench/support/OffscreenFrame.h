#pragma once

#include <benchmark/benchmark.h>

#include <memory>

namespace engine {
class GLRenderer;
class OffscreenGLContext;
}  // namespace engine

// The Director drawing into an offscreen 1024 x 768 OpenGL frame (llvmpipe here), for the
// benchmarks that time whole frames. Made before the scene is built and kept for the benchmark's
// run; the benchmark resets the Director itself when it is done with its scene.
class OffscreenFrame {
 public:
  // The Director reset onto an offscreen renderer and a 1024 x 768 view at the design resolution;
  // null, with the benchmark skipped, where no OpenGL context can be made.
  static std::unique_ptr<OffscreenFrame> start(benchmark::State& state);
  ~OffscreenFrame();

  engine::GLRenderer& gl() const { return *gl_; }
  // Waits for the GL work of the frames drawn so far.
  void finish() const;
  // One loop turn of 1/60 s, drawn and waited for.
  void step() const;
  // The last frame's draw calls and vertices, and the frames a second of the run.
  void report(benchmark::State& state) const;

 private:
  OffscreenFrame(std::unique_ptr<engine::OffscreenGLContext> context, engine::GLRenderer* gl);

  std::unique_ptr<engine::OffscreenGLContext> context_;
  engine::GLRenderer* gl_;
};
