/*
 * Steps actions through a list of entries, one per target, with a map for lookup. Removal only
 * empties a slot and queues the references; they are released when the outermost Hold ends, and
 * the gaps are squeezed out once no loop is running. Callbacks can therefore remove actions while
 * update() walks the lists by index. A frame opens with beginFrame(), which update() calls itself
 * if nobody has, and closes when the stepping ends.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// Holds nest through running_, and only the outermost one collects. An action removed from inside
// its own step() thus stays alive until the loop in update() is over.
class ActionManager::Hold {
 public:
  explicit Hold(ActionManager& manager) : manager_(manager) { ++manager_.running_; }
  ~Hold() {
    if (--manager_.running_ == 0 && manager_.garbage_) manager_.collectGarbage();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  ActionManager& manager_;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  removeAllActions();
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
  const auto it = index_.find(target);
  return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  if (action->getTarget()) {
    log(LogLevel::Error, "ActionManager: the action is already running; not added again");
    return;
  }
  Entry* entry = findEntry(target);
  if (!entry) {
    entry = new Entry();
    entry->target = target;
    // Applies only to a new entry; a target that already has actions keeps its own paused state.
    entry->paused = paused;
    // One reference per entry, however many actions it has; detach() queues it for release with
    // the last of them.
    target->retain();
    entries_.push_back(entry);
    index_.emplace(target, entry);
  }
  action->retain();
  // An action added during open frame 7 gets 8. One added after frame 7 has closed gets 7, which
  // is already past, so it too is first stepped in frame 8.
  entry->slots.push_back({action, frameOpen_ ? frame_ + 1 : frame_});
  ++entry->live;
  action->startWithTarget(target);
}

void ActionManager::detach(Entry& entry, size_t index) {
  Action* action = entry.slots[index].action;
  if (!action) return;
  // Emptied before stop() runs, so a removal made from inside stop() finds no action here and
  // cannot detach it twice.
  entry.slots[index].action = nullptr;
  garbage_ = true;
  compactPending_ = true;
  action->stop();
  dyingActions_.push_back(action);
  if (--entry.live > 0) return;
  // The target goes at once; its empty entry stays in the list (skipped) until the next compaction,
  // so that a scene of many animated nodes is torn down in linear time.
  index_.erase(entry.target);
  // The entry's reference passes to this list, which keeps the node alive until collectGarbage()
  // releases it.
  dyingTargets_.push_back(entry.target);
  entry.target = nullptr;
  ++deadEntries_;
}

void ActionManager::removeAction(Action* action) {
  if (!action || !action->getTarget()) return;
  Hold hold(*this);
  Entry* entry = findEntry(action->getTarget());
  if (!entry) return;
  for (size_t i = 0; i < entry->slots.size(); ++i) {
    if (entry->slots[i].action == action) {
      detach(*entry, i);
      return;
    }
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Hold hold(*this);
  Entry* entry = findEntry(target);
  if (!entry) return;
  // detach() leaves the number of slots alone, so the index stays right. The Hold also keeps the
  // entry from being deleted once its last action is gone.
  for (size_t i = 0; i < entry->slots.size(); ++i) detach(*entry, i);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Hold hold(*this);
  Entry* entry = findEntry(target);
  if (!entry) return;
  for (size_t i = 0; i < entry->slots.size(); ++i) {
    if (entry->slots[i].action && entry->slots[i].action->getTag() == tag) {
      detach(*entry, i);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Hold hold(*this);
  Entry* entry = findEntry(target);
  if (!entry) return;
  for (size_t i = 0; i < entry->slots.size(); ++i) {
    if (entry->slots[i].action && entry->slots[i].action->getTag() == tag) detach(*entry, i);
  }
}

void ActionManager::removeAllActions() {
  Hold hold(*this);
  for (Entry* entry : entries_) {
    for (size_t i = 0; i < entry->slots.size(); ++i) detach(*entry, i);
  }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  const Entry* entry = findEntry(target);
  if (!entry) return nullptr;
  for (const Slot& slot : entry->slots) {
    // Emptied slots stay in the list until compaction, hence the null check.
    if (slot.action && slot.action->getTag() == tag) return slot.action;
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  const Entry* entry = findEntry(target);
  return entry ? entry->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
  size_t count = 0;
  for (const Entry* entry : entries_) count += entry->live;
  return count;
}

void ActionManager::pauseTarget(Node* target) {
  // Without actions there is no entry to carry the flag, so the call has no effect; addAction()
  // takes the paused state for that case.
  if (Entry* entry = findEntry(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Entry* entry = findEntry(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
  const Entry* entry = findEntry(target);
  return entry && entry->paused;
}

void ActionManager::beginFrame() {
  ++frame_;
  frameOpen_ = true;
}

void ActionManager::update(float dt) {
  if (!frameOpen_) beginFrame();
  {
    Hold hold(*this);
    // Entries and slots appended during the loop are past the counts taken here.
    const size_t entryCount = entries_.size();
    for (size_t e = 0; e < entryCount; ++e) {
      // Entries are allocated one by one, so this reference survives entries_ growing during a
      // callback.
      Entry& entry = *entries_[e];
      if (entry.live == 0 || entry.paused) continue;
      const size_t slotCount = entry.slots.size();
      for (size_t i = 0; i < slotCount; ++i) {
        Action* action = entry.slots[i].action;
        if (!action || entry.slots[i].firstFrame > frame_) continue;
        action->step(dt);
        // The slot is read again because step() may have removed the action or made the slots
        // reallocate. The Hold keeps the action itself valid for isDone().
        if (entry.slots[i].action == action && action->isDone()) detach(entry, i);
      }
    }
    // Closed before the Hold ends, so an action added by a destructor during collection counts as
    // added between frames.
    frameOpen_ = false;
  }
  // Removed slots and entries are squeezed out once a frame, not on every removal.
  if (running_ == 0 && compactPending_) compact(true);
}

// Drops emptied slots and, if asked, deletes the entries without a target. It must not run while a
// loop holds indices or entry pointers, so callers check that running_ is 0.
void ActionManager::compact(bool entriesToo) {
  for (Entry* entry : entries_) {
    if (entry->live == entry->slots.size()) continue;
    std::erase_if(entry->slots, [](const Slot& slot) { return slot.action == nullptr; });
  }
  compactPending_ = false;
  if (!entriesToo || deadEntries_ == 0) return;
  std::erase_if(entries_, [](Entry* entry) {
    if (entry->target) return false;
    delete entry;
    return true;
  });
  deadEntries_ = 0;
  compactPending_ = false;
}

void ActionManager::collectGarbage() {
  // Releasing can destroy actions and nodes whose destructors come back here, so the lists are made
  // consistent first and the references are given up from a separate list.
  ++running_;
  // A release may queue more removals, so this repeats until nothing is left. The raised running_
  // keeps a nested Hold from starting a second collection while these lists are being walked.
  while (garbage_ || !dyingActions_.empty() || !dyingTargets_.empty()) {
    garbage_ = false;
    releasingActions_.swap(dyingActions_);
    releasingTargets_.swap(dyingTargets_);
    for (Action* action : releasingActions_) action->release();
    for (Node* target : releasingTargets_) target->release();
    releasingActions_.clear();
    releasingTargets_.clear();
  }
  --running_;
  // Between frames (no update to compact), keep dead entries from outgrowing the live ones.
  if (running_ == 0 && deadEntries_ > 16 && deadEntries_ * 2 > entries_.size()) compact(true);
}

}  // namespace engine
