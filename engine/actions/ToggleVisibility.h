#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Flips its target's visibility.
class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();

  bool init() { return true; }
  void update(float progress) override;
};

}  // namespace engine
