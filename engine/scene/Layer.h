#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-window container for a screen or an overlay: content size of the window, anchor (0, 0),
// so that its position is its lower-left corner.
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;
};

}  // namespace engine
