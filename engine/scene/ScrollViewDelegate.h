#pragma once

namespace engine {

class ScrollView;

// Told by a ScrollView whenever its content offset changes (a drag, inertia, a bounce back or a
// call of setContentOffset).
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) = 0;
};

}  // namespace engine
