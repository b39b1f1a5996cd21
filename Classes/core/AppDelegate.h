#pragma once

#include <functional>
#include <string>

#include "engine/runtime/Application.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The game's application delegate: the start-up sequence, the background and foreground
// sequences, the foreground play time and the push-token registration. The welcome screen and the
// cashier are made by the screens that own them, through the two factories below.
class AppDelegate : public engine::Application {
 public:
  static constexpr int kCashierTag = 111;

  // The first scene, and the one "qv_logged_out" returns to.
  std::function<engine::Scene*()> makeWelcomeScene;
  // The cashier overlay that "qv_buy_chips" opens over the running scene.
  std::function<engine::Node*()> makeCashier;

  // The first scene is the welcome screen; tests may put their own factories in its place.
  AppDelegate();

  static AppDelegate* getInstance();

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Foreground seconds over all periods, the current one included.
  static double getTotalLaunchTime();
  // The platform layer hands over the device's push token.
  void registeredForPushNotification(const std::string& token);

 private:
  void registerListeners();
  void openCashier();
  void showWelcome();
};
