#pragma once

#include "platform/desktop/DesktopOptions.h"

// One run of the program: sets up files, audio, the window or the offscreen surface, the renderer
// and the application, then runs the frame loop until the window closes, Escape is pressed, the
// script and the screenshot are done, or --quit-after passes. Returns the exit status: 0, 1 when
// the run failed (a script expectation, a picture, the start-up).
class DesktopSession {
 public:
  explicit DesktopSession(DesktopOptions options) : options_(std::move(options)) {}
  int run();

 private:
  DesktopOptions options_;
};
