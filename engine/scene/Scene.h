#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a tree the Director shows. It covers the window (its content size is the window size
// in design units) with its lower-left corner at the origin; actions and timers can run on it.
class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
};

}  // namespace engine
