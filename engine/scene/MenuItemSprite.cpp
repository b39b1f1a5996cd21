/*
 * Keeps up to three state images as children and shows one of them at a time. The image setters
 * swap the child through replaceImage, and every change of image or state ends in
 * updateImagesVisibility, which reads the flags the base class has just stored.
 */
#include "engine/scene/MenuItemSprite.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr int kImageZOrder = -1;  // behind the item's own children (labels)

}  // namespace

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
  return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
  return engine::create<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init() {
  return MenuItem::init();
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
  if (!normal) {
    log(LogLevel::Error, "MenuItemSprite: no normal image");
    return false;
  }
  if (!MenuItem::init(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image) {
  if (slot == image) return;
  RefPtr<Node> previous = slot;
  slot = image;
  // One node may serve several states: it leaves only when no state shows it any more.
  const auto held = [this](const Node* node) { return node == normal_ || node == selected_ || node == disabled_; };
  // The slot already has its new value here, so held() finds the old node only if another state
  // still uses it.
  if (previous && !held(previous)) removeChild(previous, true);
  // A node already attached for another state must not be added again; addChild refuses a node
  // with a parent.
  if (!image || image->getParent() == this) return;
  image->setAnchorPoint(Vec2::ZERO);
  image->setPosition(Vec2::ZERO);
  addChild(image, kImageZOrder);
}

void MenuItemSprite::setNormalImage(Node* image) {
  replaceImage(normal_, image);
  // Clearing the image with null keeps the last size.
  if (image) setContentSize(image->getContentSize());
  updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
  replaceImage(selected_, image);
  updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
  replaceImage(disabled_, image);
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
  Node* shown = normal_.get();
  // Disabled wins over selected: a disabled item without a disabled image shows the normal one
  // even while selected.
  if (!isEnabled() && disabled_) {
    shown = disabled_.get();
  } else if (isEnabled() && isSelected() && selected_) {
    shown = selected_.get();
  }
  // Hide everything first, then show one. If one node serves as both normal and selected image,
  // hiding afterwards would hide the shown picture too.
  for (Node* image : {normal_.get(), selected_.get(), disabled_.get()}) {
    if (image) image->setVisible(false);
  }
  if (shown) shown->setVisible(true);
}

}  // namespace engine
