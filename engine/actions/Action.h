#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager starts it on its target, steps it once
// a frame with that frame's dt until it is done, then stops it. stop() detaches the target, which is
// how composite actions notice that their run was cut short inside a callback.
class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt) = 0;
  // Applies the state at progress in [0, 1].
  virtual void update(float progress);
  virtual bool isDone() const = 0;

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;

  Node* target_ = nullptr;

 private:
  int tag_ = kInvalidTag;
};

}  // namespace engine
