#pragma once

#include <chrono>
#include <functional>
#include <map>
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
  // The first visible node of that name whose middle lies inside root's own rectangle (any point
  // when root has no size), or null; a node scrolled out of view does not count.
  static engine::Node* findNodeOnScreen(engine::Node* root, const std::string& name);
  // The same for the first visible label whose text is exactly the given one.
  static engine::Node* findTextOnScreen(engine::Node* root, const std::string& text);
  // The first visible label under root whose text holds the given text, or null.
  static engine::Node* findVisibleText(engine::Node* root, const std::string& text);
  // The visible node of that name that takes taps: neither it nor a node above it is a disabled
  // menu or menu item.
  static engine::Node* findEnabledNode(engine::Node* root, const std::string& name);

 private:
  void fail(const SessionScript::Command& command, const std::string& what);
  static engine::Node* findOnScreen(engine::Node* root, const std::function<bool(const engine::Node&)>& wanted);
  engine::Node* scene() const { return hooks_.scene ? hooks_.scene() : nullptr; }
  static engine::Vec2 middle(const engine::Node& node);  // in world space
  void advance() {
    ++next_;
    phase_ = 0;
    elapsed_ = 0;
  }
  bool waitFor(const SessionScript::Command& command, bool found, const std::string& what);
  bool branch(const SessionScript::Command& command);
  bool holdsAny(const std::vector<SessionScript::Condition>& conditions) const;

  SessionScript script_;
  Hooks hooks_;
  size_t next_ = 0;
  int phase_ = 0;
  float elapsed_ = 0;
  std::chrono::steady_clock::time_point waitStart_;  // of a wait-node or wait-text, from its phase 1
  engine::Vec2 tapAt_;                                // where a tap-node pressed
  std::map<size_t, int> passes_;                      // of each while running, by its line's index
  std::string pendingShot_;
  int pendingShotLine_ = 0;
  bool failed_ = false;
  std::string failure_;
};
