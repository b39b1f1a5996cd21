#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/desktop/SessionScript.h"

namespace engine {
class Node;
}

// Plays a session script frame by frame: before each frame it feeds the touches, keys and
// lifecycle changes due in it; after the frame is drawn it takes the pictures asked for.
class ScriptPlayer {
 public:
  struct Hooks {
    // Touch id 0, as a phone gives the first finger; points in design units.
    std::function<void(const engine::Vec2&)> touchBegan;
    std::function<void(const engine::Vec2&)> touchMoved;
    std::function<void(const engine::Vec2&)> touchEnded;
    std::function<void(const std::string& key)> key;
    std::function<void()> background;
    std::function<void()> foreground;
    std::function<bool(const std::string& file)> shot;  // false: the picture could not be written
    std::function<engine::Node*()> scene;               // the running scene
  };

  ScriptPlayer(SessionScript script, Hooks hooks) : script_(std::move(script)), hooks_(std::move(hooks)) {}

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  void beforeFrame(float dt);
  void afterFrame();

  bool finished() const { return failed_ || (next_ >= script_.commands.size() && pendingShot_.empty()); }
  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }
  bool takesPictures() const;

  // The visible node of that name in the tree under root, or null.
  static engine::Node* findVisibleNode(engine::Node* root, const std::string& name);

 private:
  void fail(const SessionScript::Command& command, const std::string& what);
  void advance() {
    ++next_;
    phase_ = 0;
    elapsed_ = 0;
  }
  bool waitForNode(const SessionScript::Command& command);

  SessionScript script_;
  Hooks hooks_;
  size_t next_ = 0;
  int phase_ = 0;
  float elapsed_ = 0;
  std::chrono::steady_clock::time_point waitStart_;  // of a wait-node, from its phase 1
  std::string pendingShot_;
  int pendingShotLine_ = 0;
  bool failed_ = false;
  std::string failure_;
};
