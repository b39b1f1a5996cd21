#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "ui/QVSnackbarConfig.h"

namespace engine {
class EventListenerTouchOneByOne;
}

// What the three bonus rounds share: the total bet of the spin (0 counts as 1), the window, the
// close callback, the prize snackbar's style, a barrier that keeps touches from the slot screen,
// the payment into the wallet and the slide away downwards.
class SlotBonusLayer : public engine::Layer {
 public:
  std::function<void()> closeCallback = [] {};

  uint64_t getBet() const { return bet_; }
  // multiplier x bet, saturating.
  uint64_t prize(int64_t multiplier) const;

  // The prize shuffles: the minimal-standard generator (16807, 2^31 - 1) seeded from the system
  // clock, and the shuffle that swaps element i with one drawn from 0..i.
  static uint32_t clockSeed();
  // The seed of a round's shuffle: the clock's, or in a seeded session (GameSettings::seed) the
  // next draw of the shared engine, so that the session replays alike. Never 0.
  static uint32_t shuffleSeed();
  static void shuffle(std::vector<int>& values, uint32_t seed);
  // Comma-separated whole numbers (plain decimal parsing).
  static std::vector<int> parseSettings(const std::string& settings);

  void onEnter() override;
  void onExit() override;

 protected:
  bool initBonus(uint64_t bet);
  void pay(uint64_t amount);
  void snackbar(const std::string& text);
  static void playEffect(const std::string& file);
  // After `delay`, slides down by the window height in 0.5 s and removes itself; the close callback
  // runs before the slide when `closeFirst`, else after it.
  void slideAway(float delay, bool closeFirst);

  uint64_t bet_ = 1;
  engine::Size window_;
  QVSnackbarConfig snackbarConfig_;

 private:
  engine::RefPtr<engine::EventListenerTouchOneByOne> barrier_;
};
