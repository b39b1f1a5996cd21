/*
 * Plays a parsed command list against a running scene, one frame at a time. beforeFrame works
 * through commands until one needs a later frame; next_, phase_ and elapsed_ keep its place
 * between calls, and advance() resets the last two when a command is done. Input goes out through
 * the hooks, while the static finders search the scene tree depth first for what a command names.
 * A shot is noted in beforeFrame and taken in afterFrame, so the two must be called in turn around
 * the drawing.
 */
#include "platform/desktop/ScriptPlayer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

using Kind = SessionScript::Command::Kind;

void ScriptPlayer::beforeFrame(float dt) {
  while (!failed_ && next_ < script_.commands.size()) {
    const SessionScript::Command& command = script_.commands[next_];
    switch (command.kind) {
      case Kind::Tap:
        if (phase_ == 0) {
          if (hooks_.touchBegan) hooks_.touchBegan(command.from);
          phase_ = 1;
          return;  // released on the next frame, as a finger would be
        }
        // The release does not end the frame: two taps in a row take three frames, the second
        // press coming in the frame of the first release.
        if (hooks_.touchEnded) hooks_.touchEnded(command.from);
        advance();
        break;
      case Kind::Drag:
        if (phase_ == 0) {
          if (hooks_.touchBegan) hooks_.touchBegan(command.from);
          phase_ = 1;
          return;
        }
        // The press frame adds no time. With 0.1 s and a dt of 0.05, the next frame moves halfway
        // and the one after ends the drag. The 1e-6 keeps float rounding from costing an extra
        // frame, and a drag of 0 s skips the division.
        elapsed_ += dt;
        if (elapsed_ + 1e-6f < command.seconds) {
          const float t = elapsed_ / command.seconds;
          if (hooks_.touchMoved) hooks_.touchMoved(command.from + (command.to - command.from) * t);
          return;
        }
        if (hooks_.touchMoved) hooks_.touchMoved(command.to);
        if (hooks_.touchEnded) hooks_.touchEnded(command.to);
        advance();
        break;
      case Kind::Wait:
        // The frame that starts the wait counts towards it.
        if (elapsed_ + 1e-6f < command.seconds) {
          // A wait of 0.1 s at a dt of 0.05 holds two frames, and the commands after it start in
          // the third. A wait of 0 holds none.
          elapsed_ += dt;
          return;
        }
        advance();
        break;
      case Kind::Key:
        if (hooks_.key) hooks_.key(command.text);
        advance();
        break;
      case Kind::Background:
        if (hooks_.background) hooks_.background();
        advance();
        break;
      case Kind::Foreground:
        if (hooks_.foreground) hooks_.foreground();
        advance();
        break;
      case Kind::Shot:
        pendingShot_ = command.text;
        // Kept because next_ has moved on by the time afterFrame may have to report a failure.
        pendingShotLine_ = command.line;
        advance();
        return;  // the picture is of this frame
      case Kind::WaitNode:
        if (!waitFor(command, findVisibleNode(scene(), command.text) != nullptr,
                     "no visible node named \"" + command.text + "\"")) {
          return;
        }
        advance();
        break;
      case Kind::WaitText:
        if (!waitFor(command, findVisibleText(scene(), command.text) != nullptr,
                     "no visible text \"" + command.text + "\"")) {
          return;
        }
        advance();
        break;
      case Kind::TapNode:
      case Kind::TapText:
        if (phase_ == 0) {
          const bool byName = command.kind == Kind::TapNode;
          const engine::Node* node =
              byName ? findNodeOnScreen(scene(), command.text) : findTextOnScreen(scene(), command.text);
          // A missing target fails at once, without waiting. tap-text wants the label's whole text
          // while wait-text accepts a part, so "Play again" ends a wait for "Play" but is not
          // tapped by it.
          if (!node) {
            fail(command, std::string(byName ? "no visible node named" : "no visible text") + " \"" + command.text +
                              "\" on screen");
            return;
          }
          // Fixed at the press, so the release goes to the same spot even if the node moves or
          // disappears in between.
          tapAt_ = middle(*node);
          if (hooks_.touchBegan) hooks_.touchBegan(tapAt_);
          phase_ = 1;
          return;
        }
        if (hooks_.touchEnded) hooks_.touchEnded(tapAt_);
        advance();
        break;
      case Kind::ExpectNode:
        // Position is not looked at, so a node scrolled out of view still passes.
        if (!findVisibleNode(scene(), command.text)) {
          fail(command, "no visible node named \"" + command.text + "\"");
          return;
        }
        advance();
        break;
      case Kind::WaitAny:
        if (!waitFor(command, holdsAny(command.conditions), "none of " + command.text)) return;
        advance();
        break;
      case Kind::If:
      case Kind::While:
      case Kind::Else:
      case Kind::End:
        if (!branch(command)) return;
        break;
    }
  }
}

// Measures real time rather than summing dt as drag and wait do. The first miss starts the clock,
// so even a limit of 0 s cannot fail before a second frame, and a hit wins over an expired limit.
// False covers both still waiting and just failed.
bool ScriptPlayer::waitFor(const SessionScript::Command& command, bool found, const std::string& what) {
  if (found) return true;
  const auto now = std::chrono::steady_clock::now();
  if (phase_ == 0) {
    phase_ = 1;
    waitStart_ = now;
  } else if (std::chrono::duration<float>(now - waitStart_).count() > command.seconds) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(command.seconds));
    fail(command, what + " after " + seconds + " s");
  }
  return false;
}

// An if or while whose conditions hold (a while with passes left) goes on to the next line; a
// false one goes on where the script's blocks say (past its else or end), as do an else and an
// end. False: a while's end went back to it, and the next pass waits for the next frame.
bool ScriptPlayer::branch(const SessionScript::Command& command) {
  bool holds = (command.kind == Kind::If || command.kind == Kind::While) && holdsAny(command.conditions);
  if (command.kind == Kind::While) {
    int& passes = passes_[next_];  // a while is left only through its head, where its count ends
    // With 2 passes the body runs at counts 0 and 1; at 2 the count is reset and the loop is left
    // without a failure. The reset lets a while nested in another start afresh on the next outer
    // pass.
    holds = holds && passes < command.passes;
    passes = holds ? passes + 1 : 0;
  }
  const size_t to = holds ? next_ + 1 : command.jump;
  const bool back = to <= next_;
  // This clears phase_ and elapsed_; its step of next_ is then overwritten, so the target and
  // direction must be worked out before it. A while at 3 with its end at 5 jumps back and ends the
  // frame; otherwise a body without waits could use up its passes before another frame is drawn.
  advance();
  next_ = to;
  return !back;
}

bool ScriptPlayer::holdsAny(const std::vector<SessionScript::Condition>& conditions) const {
  return std::any_of(conditions.begin(), conditions.end(), [this](const SessionScript::Condition& c) {
    switch (c.kind) {
      case SessionScript::Condition::Kind::Node:
        return findVisibleNode(scene(), c.what) != nullptr;
      case SessionScript::Condition::Kind::Enabled:
        return findEnabledNode(scene(), c.what) != nullptr;
      case SessionScript::Condition::Kind::Text:
        return findVisibleText(scene(), c.what) != nullptr;
    }
    return false;
  });
}

engine::Node* ScriptPlayer::findEnabledNode(engine::Node* root, const std::string& name) {
  if (!root || !root->isVisible()) return nullptr;
  // Tested before the name, so a disabled item hides its whole subtree and the search goes on
  // elsewhere for another node of that name.
  if (const auto* item = dynamic_cast<const engine::MenuItem*>(root); item && !item->isEnabled()) return nullptr;
  if (const auto* menu = dynamic_cast<const engine::Menu*>(root); menu && !menu->isEnabled()) return nullptr;
  if (root->getName() == name) return root;
  for (engine::Node* child : root->getChildren()) {
    if (engine::Node* found = findEnabledNode(child, name)) return found;
  }
  return nullptr;
}

void ScriptPlayer::afterFrame() {
  if (pendingShot_.empty()) return;
  // Cleared before the hook runs, so a picture is tried once. A missing shot hook counts as a
  // failure too.
  const std::string file = std::exchange(pendingShot_, {});
  if (!hooks_.shot || !hooks_.shot(file)) {
    failed_ = true;
    failure_ = "line " + std::to_string(pendingShotLine_) + ": cannot take the picture " + file;
  }
}

bool ScriptPlayer::takesPictures() const {
  return std::any_of(script_.commands.begin(), script_.commands.end(),
                     [](const SessionScript::Command& c) { return c.kind == Kind::Shot; });
}

engine::Node* ScriptPlayer::findVisibleNode(engine::Node* root, const std::string& name) {
  // An invisible node hides its subtree. A parent is tested before its children, and the first
  // match wins among duplicates.
  if (!root || !root->isVisible()) return nullptr;
  if (root->getName() == name) return root;
  for (engine::Node* child : root->getChildren()) {
    if (engine::Node* found = findVisibleNode(child, name)) return found;
  }
  return nullptr;
}

engine::Node* ScriptPlayer::findOnScreen(engine::Node* root,
                                         const std::function<bool(const engine::Node&)>& wanted) {
  if (!root) return nullptr;
  const engine::Size screen = root->getContentSize();
  const auto onScreen = [&](const engine::Node& node) {
    if (screen.width <= 0 || screen.height <= 0) return true;
    // Taken into root's own space, where its rectangle starts at 0, 0. For a 960 by 640 root, a
    // middle at x = 1000 is outside.
    const engine::Vec2 p = root->convertToNodeSpace(middle(node));
    return p.x >= 0 && p.y >= 0 && p.x <= screen.width && p.y <= screen.height;
  };
  engine::Node* found = nullptr;
  const std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
    if (found || !node->isVisible()) return;
    // A match that is off screen does not end the search, so of two nodes with one name the one in
    // view is found.
    if (wanted(*node) && onScreen(*node)) {
      found = node;
      return;
    }
    for (engine::Node* child : node->getChildren()) visit(child);
  };
  visit(root);
  return found;
}

engine::Node* ScriptPlayer::findNodeOnScreen(engine::Node* root, const std::string& name) {
  return findOnScreen(root, [&](const engine::Node& node) { return node.getName() == name; });
}

engine::Node* ScriptPlayer::findTextOnScreen(engine::Node* root, const std::string& text) {
  return findOnScreen(root, [&](const engine::Node& node) {
    const auto* label = dynamic_cast<const engine::Label*>(&node);
    return label && label->getString() == text;
  });
}

engine::Node* ScriptPlayer::findVisibleText(engine::Node* root, const std::string& text) {
  if (!root || !root->isVisible()) return nullptr;
  if (const auto* label = dynamic_cast<const engine::Label*>(root);
      label && label->getString().find(text) != std::string::npos) {
    return root;
  }
  for (engine::Node* child : root->getChildren()) {
    if (engine::Node* found = findVisibleText(child, text)) return found;
  }
  return nullptr;
}

engine::Vec2 ScriptPlayer::middle(const engine::Node& node) {
  const engine::Size size = node.getContentSize();
  return node.convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

void ScriptPlayer::fail(const SessionScript::Command& command, const std::string& what) {
  // next_ stays on the failed command; the flag ends the loop in beforeFrame and makes finished()
  // true.
  failed_ = true;
  failure_ = "line " + std::to_string(command.line) + ": " + what;
}
