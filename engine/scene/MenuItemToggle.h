#pragma once

#include <initializer_list>

#include "engine/base/Vector.h"
#include "engine/scene/MenuItem.h"

namespace engine {

// A switch between sub-items (off and on, for example): it shows the item at the selected index;
// activating it moves to the next item (wrapping) and then runs the callback, in which
// getSelectedIndex() is already the new index.
class MenuItemToggle : public MenuItem {
 public:
  static MenuItemToggle* createWithCallback(Callback callback, std::initializer_list<MenuItem*> items);
  static MenuItemToggle* createWithCallback(Callback callback, const Vector<MenuItem*>& items);

  bool init() override;
  bool init(Callback callback, const Vector<MenuItem*>& items);

  void addSubItem(MenuItem* item);
  const Vector<MenuItem*>& getSubItems() const { return subItems_; }
  // Out-of-range indices are ignored.
  void setSelectedIndex(size_t index);
  size_t getSelectedIndex() const { return selectedIndex_; }
  MenuItem* getSelectedItem() const { return subItems_.at(selectedIndex_); }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;
  void activate() override;

 private:
  Vector<MenuItem*> subItems_;
  size_t selectedIndex_ = 0;
};

}  // namespace engine
