#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Changes its target's opacity from the current value to the given one. Fades never touch
// visibility: a hidden node faded in stays hidden.
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);

  bool init(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  uint8_t from_ = 255;
  uint8_t to_ = 255;
};

}  // namespace engine
