#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs the actions of every node. A node with actions is retained until its last action ends or is
// removed. Each frame steps the actions of unpaused targets in the order the targets got their
// first action, and each target's actions in the order they were run. Adding, removing and
// stopping are safe from inside any action's callback; what is added while a frame runs is first
// stepped on the next frame, and what is removed never runs again, not even the rest of a Sequence.
class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  // See Scheduler::beginFrame.
  void beginFrame();
  void update(float dt);

 private:
  struct Slot {
    Action* action;       // null once removed
    uint64_t firstFrame;  // the first frame that may step it
  };
  struct Entry {
    Node* target = nullptr;
    std::vector<Slot> slots;
    size_t live = 0;
    bool paused = false;
  };
  // Holds collection back while a loop walks the lists.
  class Hold;

  Entry* findEntry(const Node* target) const;
  void detach(Entry& entry, size_t index);
  void collectGarbage();
  void compact(bool entriesToo);

  std::vector<Entry*> entries_;
  std::unordered_map<const Node*, Entry*> index_;
  std::vector<Action*> dyingActions_;
  std::vector<Node*> dyingTargets_;
  std::vector<Action*> releasingActions_;
  std::vector<Node*> releasingTargets_;
  uint64_t frame_ = 0;
  bool frameOpen_ = false;
  int running_ = 0;
  bool garbage_ = false;
  bool compactPending_ = false;
  size_t deadEntries_ = 0;
};

}  // namespace engine
