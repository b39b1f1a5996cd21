#pragma once

#include <memory>

#include "engine/render/GLFunctions.h"

namespace engine {

// An OpenGL 3.3 core context with no window, for headless pictures: EGL on Mesa's surfaceless
// platform, drawing into a framebuffer object with the surface the game asks for (RGBA 8 bits,
// depth 24, stencil 8). Current on the creating thread from creation on.
class OffscreenGLContext {
 public:
  // Null (logged) when no such context can be made here.
  static std::unique_ptr<OffscreenGLContext> create(int widthPixels, int heightPixels);
  ~OffscreenGLContext();
  OffscreenGLContext(const OffscreenGLContext&) = delete;
  OffscreenGLContext& operator=(const OffscreenGLContext&) = delete;

  // The loader for GLRenderer::create.
  static void* procAddress(const char* name);

  GLuint framebuffer() const { return framebuffer_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // New storage of this size for the framebuffer (its contents are lost).
  bool resize(int widthPixels, int heightPixels);

 private:
  OffscreenGLContext() = default;
  bool open();

  void* display_ = nullptr;
  void* context_ = nullptr;
  GLFunctions gl_;
  GLuint framebuffer_ = 0;
  GLuint colorBuffer_ = 0;
  GLuint depthStencilBuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
