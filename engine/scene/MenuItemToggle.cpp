/*
 * Cycles through a list of items, attaching only the one at the selected index as a child.
 * setSelectedIndex does the swap and takes over the new item's size, while the press state is
 * passed on to the item shown.
 */
#include "engine/scene/MenuItemToggle.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"

namespace engine {

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, std::initializer_list<MenuItem*> items) {
  Vector<MenuItem*> list;
  for (MenuItem* item : items) list.pushBack(item);
  return createWithCallback(std::move(callback), list);
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const Vector<MenuItem*>& items) {
  return engine::create<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init() {
  return MenuItem::init();
}

bool MenuItemToggle::init(Callback callback, const Vector<MenuItem*>& items) {
  if (!MenuItem::init(std::move(callback))) return false;
  for (MenuItem* item : items) addSubItem(item);
  // addSubItem drops null entries, so a list holding only nulls fails here as well.
  if (subItems_.empty()) {
    log(LogLevel::Error, "MenuItemToggle: no items");
    return false;
  }
  setSelectedIndex(0);
  return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
  if (!item) return;
  subItems_.pushBack(item);
  // The first item is shown at once.
  if (subItems_.size() == 1) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(size_t index) {
  if (index >= subItems_.size()) return;
  // No cleanup, so the hidden item keeps its actions and timers for when it is shown again.
  if (MenuItem* current = getSelectedItem(); current && current->getParent() == this) removeChild(current, false);
  selectedIndex_ = index;
  MenuItem* item = getSelectedItem();
  addChild(item);
  const Size& size = item->getContentSize();
  setContentSize(size);
  item->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  item->setPosition(size.width / 2, size.height / 2);
  // An item added while the toggle was disabled may still be enabled.
  if (!isEnabled()) item->setEnabled(false);
}

void MenuItemToggle::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  // Hidden items are updated too, so a later switch shows the right state.
  for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::activate() {
  if (!isEnabled() || subItems_.empty()) return;
  RefPtr<MenuItemToggle> keepAlive(this);
  // With three items, index 2 goes to (2 + 1) % 3 = 0.
  setSelectedIndex((selectedIndex_ + 1) % subItems_.size());
  MenuItem::activate();
}

}  // namespace engine
