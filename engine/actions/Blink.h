#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Shows and hides its target `blinks` times over the duration: each blink is hidden for the first
// half of its slice and shown for the second. Stopping restores the visibility it started with.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks);

  bool init(float duration, int blinks);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float progress) override;

 private:
  int blinks_ = 1;
  bool originallyVisible_ = true;
};

}  // namespace engine
