#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vector.h"

namespace engine {

// Runs its actions together; its duration is the longest of theirs, and each ends at its own time.
class Spawn : public ActionInterval {
 public:
  template <typename... Actions>
  static Spawn* create(Actions... actions) {
    Vector<FiniteTimeAction*> list;
    (append(list, actions), ...);
    return create(list);
  }
  static Spawn* create(const Vector<FiniteTimeAction*>& actions);
  static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

  bool init(const Vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float progress) override;

 private:
  static void append(Vector<FiniteTimeAction*>& list, FiniteTimeAction* action) { list.pushBack(action); }
  static void append(Vector<FiniteTimeAction*>&, std::nullptr_t) {}

  Vector<FiniteTimeAction*> actions_;
  std::vector<bool> finished_;
};

}  // namespace engine
