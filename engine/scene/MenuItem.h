#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

// Something a Menu can press: it is enabled or not, shows whether it is selected (a finger is on
// it), and runs its callback, with itself as the sender, when activated.
class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;

  static MenuItem* create(Callback callback = nullptr);
  bool init() override;
  bool init(Callback callback);

  void setCallback(Callback callback) { callback_ = std::move(callback); }
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }

  virtual void selected();
  virtual void unselected();
  // Runs the callback when enabled; the item is kept alive through it.
  virtual void activate();

  // The item's box in its parent's space (touches hit its content rectangle in its own space).
  Rect rect() const { return getBoundingBox(); }

 private:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

}  // namespace engine
