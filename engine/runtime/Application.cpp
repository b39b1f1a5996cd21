/*
 * Paces the desktop loop around the Director and keeps a pointer to the application constructed
 * last. Each turn gets a deadline one animation interval after the previous deadline, not after
 * the present time, so small sleep errors do not add up.
 */
#include "engine/runtime/Application.h"

#include <chrono>
#include <thread>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

namespace engine {
namespace {

Application* current = nullptr;

}  // namespace

Application::Application() {
  current = this;
}

Application::~Application() {
  // A newer application may have taken the pointer over.
  if (current == this) current = nullptr;
}

Application* Application::getInstance() {
  return current;
}

int Application::run(const std::function<bool()>& beforeFrame) {
  if (!launch()) {
    log(LogLevel::Error, "Application: launching failed");
    return 1;
  }
  Director* director = Director::getInstance();
  auto next = std::chrono::steady_clock::now();
  while (!director->isEnded()) {
    if (beforeFrame && !beforeFrame()) break;
    if (director->getView() && director->getView()->shouldClose()) break;
    director->mainLoop();
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(director->getAnimationInterval()));
    const auto now = std::chrono::steady_clock::now();
    // With an interval of 0.1 s and a deadline of 5.0, a turn that ends at 5.35 moves the deadline
    // from 5.1 to 5.35, and the next is 5.45.
    if (next < now) next = now;  // a slow frame does not make the next ones rush
    std::this_thread::sleep_until(next);
  }
  return 0;
}

}  // namespace engine
