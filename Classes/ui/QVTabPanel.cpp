/*
 * Builds a tabbed panel from a body picture and, for each tab, a normal picture, a selected
 * picture and a label held at the same index of three vectors. Adding a tab lays out the whole row
 * again, and selection only toggles which of a tab's two pictures is visible before the callbacks
 * run. Taps arrive through a listener that lives from onEnter to onExit and end in selectTab, the
 * same path that code uses.
 */
#include "ui/QVTabPanel.h"

#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kFont = "fonts/din_32.fnt";
// With a strip of 80 a normal tab is 136 tall and a selected one 94, so both reach below the
// strip; the normal one runs on behind the body, the selected one in front of it.
constexpr float kNormalExtraHeight = 56;
constexpr float kSelectedExtraHeight = 14;
constexpr float kLabelMargin = 20;

}  // namespace

QVTabPanel* QVTabPanel::create(const Size& size, float tabWidth, float tabStripHeight) {
  return engine::create<QVTabPanel>(size, tabWidth, tabStripHeight);
}

bool QVTabPanel::init(const Size& size, float tabWidth, float tabStripHeight) {
  if (!Node::init()) return false;
  tabWidth_ = tabWidth;
  tabStripHeight_ = tabStripHeight;
  setContentSize(size);
  body_ = engine::Scale9Sprite::createWithSpriteFrameName("panel_base_bg.png", Rect(35, 32, 93, 91));
  if (!body_) return false;
  body_->setContentSize(Size(size.width, size.height - tabStripHeight));
  addChild(body_, 1);
  Position::position(body_, 0, 0, 0, 0);
  return true;
}

void QVTabPanel::addTab(const std::string& title) {
  engine::Scale9Sprite* normal =
      engine::Scale9Sprite::createWithSpriteFrameName("panel_tab_normal.png", Rect(36, 44, 143, 60));
  engine::Scale9Sprite* selected =
      engine::Scale9Sprite::createWithSpriteFrameName("panel_tab_selected.png", Rect(36, 28, 143, 28));
  engine::Label* label =
      engine::Label::createWithBMFont(kFont, title, engine::TextHAlignment::Center, tabWidth_ - kLabelMargin);
  // Leaving before anything is added keeps the three vectors equally long, which every shared
  // index relies on.
  if (!normal || !selected || !label) {
    engine::log(engine::LogLevel::Error, "QVTabPanel: the tab pictures or font are missing");
    return;
  }
  normal->setContentSize(Size(tabWidth_, tabStripHeight_ + kNormalExtraHeight));
  selected->setContentSize(Size(tabWidth_, tabStripHeight_ + kSelectedExtraHeight));
  selected->setVisible(false);
  addChild(normal, 0);
  addChild(selected, 2);
  addChild(label, 2);
  normalTabs_.emplace_back(normal);
  selectedTabs_.emplace_back(selected);
  labels_.emplace_back(label);

  layoutTabs();
  if (selected_ < 0) selectTab(0);
}

void QVTabPanel::layoutTabs() {
  const Size size = getContentSize();
  // Runs from the last tab to the first because each tab is placed against its right-hand
  // neighbour, which must already be in its final place.
  for (size_t i = normalTabs_.size(); i-- > 0;) {
    engine::Scale9Sprite* normal = normalTabs_[i].get();
    if (i + 1 == normalTabs_.size()) {
      Position::position(normal, size.width, size.height, 1, 1);
      // In a panel 600 wide with tabs of 150, the last tab spans 410 to 560 and the one before it
      // 275 to 425.
      Position::shift(normal, -kRightMargin, -kTopMargin);
    } else {
      Position::relative(normal, normalTabs_[i + 1].get(), 0, 100, 1, 1);
      Position::shift(normal, kOverlap, 0);
    }
    Position::relative(selectedTabs_[i].get(), normal, 50, 100, 0.5f, 1);
    Position::relative(labels_[i].get(), selectedTabs_[i].get(), 50, 50, 0.5f, 0.5f);
  }
}

void QVTabPanel::selectTab(int index) {
  if (index < 0 || index >= numTabs()) {
    engine::log(engine::LogLevel::Warning, "QVTabPanel: no tab %d of %d", index, numTabs());
    return;
  }
  // Set before the callbacks run, so one that asks selectedTab() gets the new index.
  selected_ = index;
  for (int i = 0; i < numTabs(); ++i) {
    normalTabs_[static_cast<size_t>(i)]->setVisible(true);
    selectedTabs_[static_cast<size_t>(i)]->setVisible(false);
    // Runs for every other tab, not just the one that was selected before, and ahead of the
    // selected callback.
    if (i != index && tabDeselectedCallback) tabDeselectedCallback(i);
  }
  normalTabs_[static_cast<size_t>(index)]->setVisible(false);
  selectedTabs_[static_cast<size_t>(index)]->setVisible(true);
  if (tabSelectedCallback) tabSelectedCallback(index);
}

void QVTabPanel::onEnter() {
  Node::onEnter();
  touchListener_ = engine::EventListenerTouchOneByOne::create();
  touchListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
    touchBegan(touch);
    return false;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void QVTabPanel::onExit() {
  if (touchListener_) {
    // The listener's lambda holds a bare pointer to this panel, so it must not outlive the panel's
    // time in the scene.
    getEventDispatcher()->removeEventListener(touchListener_);
    touchListener_ = nullptr;
  }
  Node::onExit();
}

void QVTabPanel::touchBegan(engine::Touch* touch) {
  // A hidden panel (a closed chat layer over a table) switches nothing.
  if (!isVisibleInHierarchy()) return;
  const Vec2 point = convertToNodeSpace(touch->getLocation());
  for (int i = 0; i < numTabs(); ++i) {
    // The selected picture's box serves as the tap area even while that picture is hidden, so the
    // lower part of a taller normal tab does not react.
    if (selectedTabs_[static_cast<size_t>(i)]->getBoundingBox().containsPoint(point)) selectTab(i);
  }
}
