#pragma once

#include <functional>

namespace engine {

// The game's application delegate derives from this. The platform layer calls launch() once, then
// enterBackground() and enterForeground() as the app leaves and comes back to the screen; run() is
// the desktop program's real-time loop.
class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* getInstance();

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  bool launch() { return applicationDidFinishLaunching(); }
  void enterBackground() { applicationDidEnterBackground(); }
  void enterForeground() { applicationWillEnterForeground(); }

  // Launches, then runs one Director loop turn per animation interval until Director::end(), the
  // view asks to close, or beforeFrame (the platform's input pump) returns false. Returns the exit
  // status: 0, or 1 when launching failed.
  int run(const std::function<bool()>& beforeFrame = {});
};

}  // namespace engine
