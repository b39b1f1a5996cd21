/*
 * Turns one finger at a time into presses on the menu's child items. A single touch listener feeds
 * the four touch handlers, which share the pressed item, the touch id and the tracking flag. A
 * successful begin sets all three, moves and the end act only for that id, and stopTracking resets
 * them. A cancel, leaving the scene and removing the pressed item with removeChild all use that
 * same reset.
 */
#include "engine/scene/Menu.h"

#include "engine/base/Create.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create() {
  return engine::create<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
  Vector<MenuItem*> list;
  for (MenuItem* item : items) list.pushBack(item);
  return createWithArray(list);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
  return engine::create<Menu>(items);
}

bool Menu::init() {
  return init(Vector<MenuItem*>());
}

bool Menu::init(const Vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  setPosition(Vec2::ZERO);
  for (MenuItem* item : items) addChild(item);

  listener_ = EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  // The handlers hold a bare pointer to the menu; Node's destructor removes the listeners
  // registered for it.
  listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
  listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
  listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
  listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
  return true;
}

bool Menu::isShownWithAncestors() const {
  for (const Node* node = this; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
  // Front-most first: the children in reverse drawing order. The hit test is in the item's own
  // space, so that a rotated or scaled item is hit exactly where it is drawn.
  const auto& children = getChildren().data();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // Children that are not menu items, such as decorations, take no touches.
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (Rect(Vec2::ZERO, item->getContentSize()).containsPoint(item->convertToNodeSpace(touch->getLocation()))) {
      return item;
    }
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // A second finger is refused while the first is tracked. Returning false leaves the touch
  // unclaimed.
  if (tracking_ || !enabled_ || !isShownWithAncestors()) return false;
  // itemForTouch relies on drawing order, but children added or reordered since the last draw are
  // not sorted yet.
  sortAllChildren();
  MenuItem* item = itemForTouch(touch);
  if (!item) return false;
  tracking_ = true;
  touchId_ = touch->getId();
  selectedItem_ = item;
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracking_ || touch->getId() != touchId_) return;
  // Another item lying in front of the pressed one also counts as being off it.
  const bool over = itemForTouch(touch) == selectedItem_;
  if (over && !selectedItem_->isSelected()) {
    selectedItem_->selected();
  } else if (!over && selectedItem_->isSelected()) {
    selectedItem_->unselected();
  }
}

void Menu::onTouchEnded(Touch* touch) {
  if (!tracking_ || touch->getId() != touchId_) return;
  // The callback may take the menu, the item and their ancestors out of the tree.
  RefPtr<Menu> keepAlive(this);
  RefPtr<MenuItem> item = selectedItem_;
  const bool over = itemForTouch(touch) == item && isShownWithAncestors();
  // Tracking ends before the callback, so if that removes the menu, onExit finds no press left to
  // stop.
  stopTracking();
  if (over) item->activate();
}

void Menu::onTouchCancelled() {
  if (tracking_) stopTracking();
}

void Menu::stopTracking() {
  // The state is reset before unselected() runs, so an override sees the menu as no longer
  // tracking.
  RefPtr<MenuItem> item = std::move(selectedItem_);
  tracking_ = false;
  touchId_ = -1;
  if (item && item->isSelected()) item->unselected();
}

void Menu::onExit() {
  // A press in progress would otherwise leave the item selected and block new touches after the
  // menu is shown again.
  if (tracking_) stopTracking();
  Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
  if (tracking_ && child == selectedItem_.get()) stopTracking();
  Layer::removeChild(child, cleanup);
}

}  // namespace engine
