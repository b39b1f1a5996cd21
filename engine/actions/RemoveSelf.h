#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Removes its target from its parent, by default with cleanup (which also ends this action and
// whatever would have followed it in a Sequence).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);

  bool init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
  }
  void update(float progress) override;

 private:
  bool cleanup_ = true;
};

}  // namespace engine
