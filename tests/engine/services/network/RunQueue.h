#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/MainThreadQueue.h"

// Runs the main-thread queue, as the Director's loop would, until done() holds or the limit passes.
inline bool runQueueUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    queue.runPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Runs the queue for as long as work keeps arriving within quiet, to show that nothing more comes.
inline void drainQueue(engine::MainThreadQueue& queue,
                       std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) {
  auto lastWork = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - lastWork < quiet) {
    if (queue.runPending() > 0) lastWork = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}
