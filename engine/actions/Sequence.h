#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vector.h"

namespace engine {

// Runs its actions one after another; its duration is their sum. An instant action in it happens on
// the frame its start time is reached (at once, on the first step, when it comes first). Null
// arguments are skipped, so that a failed create inside the list does not break the rest.
//
//   Sequence::create(MoveTo::create(1, p), DelayTime::create(2), RemoveSelf::create(), nullptr)
class Sequence : public ActionInterval {
 public:
  template <typename... Actions>
  static Sequence* create(Actions... actions) {
    Vector<FiniteTimeAction*> list;
    (append(list, actions), ...);
    return create(list);
  }
  static Sequence* create(const Vector<FiniteTimeAction*>& actions);
  static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

  bool init(const Vector<FiniteTimeAction*>& actions);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float progress) override;

 private:
  static void append(Vector<FiniteTimeAction*>& list, FiniteTimeAction* action) { list.pushBack(action); }
  static void append(Vector<FiniteTimeAction*>&, std::nullptr_t) {}

  Vector<FiniteTimeAction*> actions_;
  std::vector<double> starts_;
  size_t current_ = 0;
  bool currentStarted_ = false;
};

}  // namespace engine
