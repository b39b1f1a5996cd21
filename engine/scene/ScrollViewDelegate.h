#pragma once

namespace engine {

class ScrollView;
class Touch;

// Told by a ScrollView whenever its content offset changes (a drag, inertia, a bounce back or a
// call of setContentOffset), and of the touches it claims: a swallowing scroll view hides them from
// every listener after it, its parents' included, so that whoever routes taps to the content (the
// cells of a grid) hears them here. Began comes after the claim, the end and the cancel before the
// view settles.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) = 0;
  virtual void scrollViewTouchBegan(ScrollView*, Touch*) {}
  virtual void scrollViewTouchEnded(ScrollView*, Touch*) {}
  virtual void scrollViewTouchCancelled(ScrollView*, Touch*) {}
};

}  // namespace engine
