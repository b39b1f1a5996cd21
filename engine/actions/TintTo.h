#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Color3B.h"

namespace engine {

// Changes its target's colour tint to the given colour.
class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, const Color3B& color);

  bool init(float duration, const Color3B& color);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  Color3B from_;
  Color3B to_;
};

}  // namespace engine
