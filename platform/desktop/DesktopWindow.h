#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

struct SDL_Window;

// The SDL2 window with its OpenGL 3.3 core context (the surface the game asks for: RGBA 8 bits,
// depth 24, stencil 8). The mouse acts as the one finger.
class DesktopWindow {
 public:
  struct Handlers {
    // Points in pixels from the window's top-left corner.
    std::function<void(const engine::Vec2&)> touchBegan;
    std::function<void(const engine::Vec2&)> touchMoved;
    std::function<void(const engine::Vec2&)> touchEnded;
    std::function<void(const std::string& key)> key;  // lower-case SDL key names ("escape")
    std::function<void(int widthPixels, int heightPixels)> resized;
    std::function<void()> background;  // focus lost or minimised
    std::function<void()> foreground;
  };

  // Null (logged with SDL's reason) when there is no display or no such context.
  static std::unique_ptr<DesktopWindow> open(const std::string& title, int width, int height);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  static void* procAddress(const char* name);

  // Handles every pending event; false once the window is asked to close.
  bool pumpEvents(const Handlers& handlers);
  void swap();
  engine::Size drawableSize() const;

 private:
  DesktopWindow() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool mouseDown_ = false;
};
