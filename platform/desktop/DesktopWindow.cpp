/*
 * Wraps one SDL window and its OpenGL context, and turns SDL events into the touch, key, resize
 * and background callbacks of Handlers. open() either returns a window whose context is current or
 * cleans up and returns null. The caller then alternates pumpEvents() and swap() on the same
 * thread. mouseDown_ carries the state of the single finger from one pump to the next, so that a
 * press, its moves and its release stay matched.
 */
#include "platform/desktop/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/runtime/View.h"

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine::log(engine::LogLevel::Error, "Window: no display (%s); run with --headless", SDL_GetError());
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; only one asked for by name is taken.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // With SDL_VIDEODRIVER unset, a fallback to "dummy" is refused; with SDL_VIDEODRIVER=dummy the
  // same driver is accepted.
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    engine::log(engine::LogLevel::Error, "Window: no display (SDL found only its %s driver); run with --headless",
                driver.c_str());
    // No DesktopWindow exists yet, so the subsystem has to be released by hand. Once the object
    // below is made, its destructor does this on the failure paths.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  const engine::SurfaceAttributes& surface = engine::View::getSurfaceAttributes();
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, surface.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, surface.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, surface.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, surface.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, surface.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, surface.stencilBits);
  std::unique_ptr<DesktopWindow> window(new DesktopWindow());
  window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window->window_) {
    engine::log(engine::LogLevel::Error, "Window: cannot open (%s)", SDL_GetError());
    return nullptr;
  }
  // Narrower than 4:3 at the smallest height would squeeze the fixed 768-unit height's layouts.
  SDL_SetWindowMinimumSize(window->window_, 480, 360);
  // SDL also makes the new context current on this thread, which the renderer needs in order to
  // load its functions.
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) {
    engine::log(engine::LogLevel::Error, "Window: no OpenGL 3.3 core context (%s)", SDL_GetError());
    return nullptr;
  }
  // Asks for vertical sync. A driver may decline, and the session's frame loop does its own
  // pacing, so a refusal does not stop the window from opening.
  SDL_GL_SetSwapInterval(1);
  return window;
}

DesktopWindow::~DesktopWindow() {
  // The context goes before its window. Either can be null when open() gives up halfway.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Being static, it can be handed to the renderer as a plain function pointer. The context should
// be current when it is called.
void* DesktopWindow::procAddress(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

engine::Size DesktopWindow::drawableSize() const {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  return engine::Size(static_cast<float>(width), static_cast<float>(height));
}

void DesktopWindow::swap() {
  SDL_GL_SwapWindow(window_);
}

// Drains the queue in order and calls the handlers synchronously; an empty handler is skipped. A
// quit or close returns at once and leaves later events unread.
bool DesktopWindow::pumpEvents(const Handlers& handlers) {
  // Mouse positions come in window points; the drawable may have more pixels (high DPI).
  int windowWidth = 1, windowHeight = 1;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const engine::Size pixels = drawableSize();
  const auto toPixels = [&](int x, int y) {
    // A 1024-point window with a 2048-pixel drawable turns x = 100 into 200. The lower bound of 1
    // prevents a division by zero.
    return engine::Vec2(x * pixels.width / std::max(windowWidth, 1), y * pixels.height / std::max(windowHeight, 1));
  };
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
          mouseDown_ = true;
          if (handlers.touchBegan) handlers.touchBegan(toPixels(event.button.x, event.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        // Motion without the left button held is dropped, because a finger cannot hover.
        if (mouseDown_ && handlers.touchMoved) handlers.touchMoved(toPixels(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          if (handlers.touchEnded) handlers.touchEnded(toPixels(event.button.x, event.button.y));
        }
        break;
      case SDL_KEYDOWN: {
        // A held key is reported once, not again for each auto-repeat.
        if (event.key.repeat) break;
        std::string name = SDL_GetKeyName(event.key.keysym.sym);
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which bytes of non-ASCII key names could give.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (handlers.key) handlers.key(name);
        break;
      }
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (handlers.resized) {
              // The event carries window points, so the size is read again in pixels.
              const engine::Size size = drawableSize();
              handlers.resized(static_cast<int>(size.width), static_cast<int>(size.height));
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            // Forgetting the press means a later release sends no touchEnded. The session's
            // background handler cancels the view's touches instead.
            mouseDown_ = false;
            // Minimising can raise both events, so the handler has to tolerate a second call; the
            // same goes for foreground.
            if (handlers.background) handlers.background();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            if (handlers.foreground) handlers.foreground();
            break;
          case SDL_WINDOWEVENT_CLOSE:
            return false;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  return true;
}
