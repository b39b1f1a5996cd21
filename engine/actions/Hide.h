#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Makes its target invisible.
class Hide : public ActionInstant {
 public:
  static Hide* create();

  bool init() { return true; }
  void update(float progress) override;
};

}  // namespace engine
