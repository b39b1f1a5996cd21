#pragma once

#include <initializer_list>

#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

// The container that routes touches to its menu items. It sits at (0, 0) with the window's size,
// so item positions are its parent's coordinates.
//
// A touch that begins on an enabled, visible item (front-most first) is claimed and swallowed, and
// the item shows as selected; while the finger is off that item it is unselected, and back on it
// selected again. Releasing over the same item activates it; releasing elsewhere, or a cancel, only
// unselects it. Touches are ignored while the menu is disabled, or it or an ancestor is invisible.
// An item's callback may remove the menu or its ancestors: the menu keeps itself alive until the
// touch is handled.
class Menu : public Layer {
 public:
  static Menu* create();
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const Vector<MenuItem*>& items);

  bool init() override;
  bool init(const Vector<MenuItem*>& items);

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // The item a touch is on now, or null.
  MenuItem* getSelectedItem() const { return tracking_ ? selectedItem_.get() : nullptr; }
  bool isTrackingTouch() const { return tracking_; }

  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;

 private:
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled();
  bool isShownWithAncestors() const;
  MenuItem* itemForTouch(const Touch* touch) const;
  void stopTracking();

  RefPtr<EventListenerTouchOneByOne> listener_;
  RefPtr<MenuItem> selectedItem_;  // the item the touch began on
  int touchId_ = -1;
  bool tracking_ = false;
  bool enabled_ = true;
};

}  // namespace engine
