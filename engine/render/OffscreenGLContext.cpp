/*
 * Builds a windowless OpenGL context and the framebuffer that takes the place of a window. create
 * runs open, which gets an EGL display, makes a context current and loads the GL functions, and
 * then resize, which needs those functions to allocate storage. display_ and context_ are filled
 * in as each step succeeds, so the destructor can undo a creation that stopped halfway.
 */
#include "engine/render/OffscreenGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/base/Log.h"
#include "engine/runtime/View.h"

namespace engine {

std::unique_ptr<OffscreenGLContext> OffscreenGLContext::create(int widthPixels, int heightPixels) {
  std::unique_ptr<OffscreenGLContext> context(new OffscreenGLContext());
  if (!context->open() || !context->resize(widthPixels, heightPixels)) return nullptr;
  return context;
}

void* OffscreenGLContext::procAddress(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

bool OffscreenGLContext::open() {
  // The platform call is an EGL extension, so it is looked up at run time; when the lookup or the
  // call gives nothing, the default display is tried.
  const auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display = getPlatformDisplay
                           ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                           : EGL_NO_DISPLAY;
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    log(LogLevel::Error, "Offscreen GL: no EGL display (error 0x%x)", eglGetError());
    return false;
  }
  // Stored only after eglInitialize has succeeded, so the destructor does not touch a display that
  // was not initialised.
  display_ = display;
  // EGL's current API is OpenGL ES until told otherwise, so this has to come before
  // eglCreateContext.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    log(LogLevel::Error, "Offscreen GL: EGL has no desktop OpenGL");
    return false;
  }
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // A context without a config or surface: all drawing goes to our framebuffer object.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    log(LogLevel::Error, "Offscreen GL: no OpenGL 3.3 core context (error 0x%x)", eglGetError());
    return false;
  }
  // Stored before eglMakeCurrent, so that a failure there still gets the context destroyed.
  context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    log(LogLevel::Error, "Offscreen GL: cannot make the context current (error 0x%x)", eglGetError());
    return false;
  }
  return gl_.load(&OffscreenGLContext::procAddress);
}

bool OffscreenGLContext::resize(int widthPixels, int heightPixels) {
  if (widthPixels <= 0 || heightPixels <= 0) {
    log(LogLevel::Error, "Offscreen GL: bad size %dx%d", widthPixels, heightPixels);
    return false;
  }
  // The names are generated once; a later resize keeps them and replaces only the storage behind
  // them.
  if (!framebuffer_) {
    gl_.genFramebuffers(1, &framebuffer_);
    gl_.genRenderbuffers(1, &colorBuffer_);
    gl_.genRenderbuffers(1, &depthStencilBuffer_);
  }
  const SurfaceAttributes& surface = View::getSurfaceAttributes();
  // Depth 24 with stencil 8 picks GL_DEPTH24_STENCIL8, depth 32 the float format. Both are packed,
  // so one renderbuffer serves depth and stencil.
  const GLenum depthStencilFormat =
      surface.depthBits > 24 || surface.stencilBits > 8 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8;
  gl_.bindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  gl_.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, widthPixels, heightPixels);
  gl_.bindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
  gl_.renderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, widthPixels, heightPixels);
  gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
  const GLenum status = gl_.checkFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log(LogLevel::Error, "Offscreen GL: framebuffer incomplete (0x%x)", status);
    return false;
  }
  width_ = widthPixels;
  height_ = heightPixels;
  return true;
}

OffscreenGLContext::~OffscreenGLContext() {
  // A nonzero framebuffer_ also means that gl_ was loaded. The deletes need the context, so they
  // come before it is released below.
  if (context_ && framebuffer_) {
    gl_.deleteFramebuffers(1, &framebuffer_);
    gl_.deleteRenderbuffers(1, &colorBuffer_);
    gl_.deleteRenderbuffers(1, &depthStencilBuffer_);
  }
  if (display_) {
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    // The display is the process's, shared by every context made on it; it is not terminated, as
    // Mesa's terminate unloads its driver and loses track of some of the driver's state.
  }
}

}  // namespace engine
