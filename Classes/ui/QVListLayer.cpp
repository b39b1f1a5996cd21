/*
 * Shows a vertical list of rows with a highlight on the selected one. Call reset first with the
 * number of slots and the row height, then addItem once per row; both numbers drive the placing of
 * rows, separators and highlight and the reading of taps. Index 0 is the top row while container y
 * grows upwards, so the code turns one into the other with slots - index - 1. The layer is its own
 * scroll delegate, which lets it tell a tap from a drag.
 */
#include "ui/QVListLayer.h"

#include <cmath>

#include "core/Position.h"
#include "engine/base/Create.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kSeparatorFrame = "line.png";
constexpr uint8_t kSeparatorOpacity = 100;
constexpr float kSeparatorMargin = 20;
constexpr float kEmptyMessageMargin = 40;
constexpr float kBarShift = 10;

}  // namespace

QVListLayer* QVListLayer::create(const Size& viewSize) {
  return engine::create<QVListLayer>(viewSize);
}

bool QVListLayer::init(const Size& viewSize) {
  engine::Layer* container = engine::Layer::create();
  container->setContentSize(viewSize);
  container->setPosition(0, 0);
  if (!initWithViewSize(viewSize, container)) return false;
  setDirection(Direction::Vertical);
  setDelegate(this);
  addEmptyMessage();
  return true;
}

void QVListLayer::addEmptyMessage() {
  const Size view = getViewSize();
  engine::Label* label = engine::Label::createWithBMFont(kFont, emptyMessage_, engine::TextHAlignment::Center,
                                                         view.width - kEmptyMessageMargin);
  if (!label) return;
  label->setPosition(view.width / 2, -view.height / 2);
  getContainer()->addChild(label, 1, kEmptyMessageTag);
}

void QVListLayer::reset(int slots, float rowHeight) {
  slots_ = slots;
  rowHeight_ = rowHeight;
  engine::Node* container = getContainer();
  // Takes out rows, separators, highlight and empty message together, so the highlight has to be
  // made again below.
  container->removeAllChildren();
  rows_.clear();
  selectedIndex_ = 0;

  highlight_ = engine::Sprite::createWithSpriteFrameName(highlightFrame_);
  if (highlight_) {
    container->addChild(highlight_, highlightZOrder_);
    highlight_->setVisible(false);
    if (useColor_) {
      highlight_->setColor(engine::Color3B(highlightColor_.r, highlightColor_.g, highlightColor_.b));
      highlight_->setOpacity(highlightColor_.a);
      highlight_->setScale(container->getContentSize().width / highlight_->getContentSize().width,
                           rowHeight / highlight_->getContentSize().height);
    }
  }

  setContainerSize(Size(getViewSize().width, slots * rowHeight));
  setContentOffset(minContainerOffset());
  if (!emptyMessage_.empty() && slots == 0) addEmptyMessage();
  // Row 0 is selected before any row exists, which is why selectItem checks against slots_ and not
  // rows_. With no slots it returns at once and the highlight stays hidden.
  selectItem(selectedIndex_);
}

void QVListLayer::addItem(engine::Node* row) {
  if (!row) return;
  engine::Node* container = getContainer();
  const int n = static_cast<int>(rows_.size());
  const float width = container->getContentSize().width;
  container->addChild(row);
  Position::parent(row, 50, 0, 0.5f, 0.5f);
  // With 5 slots of 100, the first row is centred at y = 4 * 100 + 50 = 450 in a container 500
  // high and the fifth at 50, each moved by rowOffset_.
  Position::shift(row, rowOffset_.x, (slots_ - n - 1) * rowHeight_ + rowHeight_ / 2 + rowOffset_.y);
  rows_.emplace_back(row);

  // The last slot gets no separator; for the first of 5 rows of 100 the line lies at y = 400, the
  // row's lower edge.
  if (!drawLines_ || n + 1 >= slots_) return;
  engine::Sprite* line = engine::Sprite::createWithSpriteFrameName(kSeparatorFrame);
  if (!line) return;
  line->setScaleX((width - kSeparatorMargin) / line->getContentSize().width);
  line->setOpacity(kSeparatorOpacity);
  container->addChild(line);
  Position::position(line, width / 2, (slots_ - n - 1) * rowHeight_, 0.5f, 0.5f);
}

engine::Node* QVListLayer::getItem(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  return rows_[static_cast<size_t>(index)].get();
}

void QVListLayer::selectItem(int index) {
  if (index >= slots_) return;
  selectedIndex_ = index;
  if (!highlight_) return;
  highlight_->setVisible(true);
  Position::position(highlight_, 0, 0, 0, 0);
  Position::shift(highlight_, 0, (slots_ - index - 1) * rowHeight_);
  if (useColor_) {
    Position::shift(highlight_, kBarShift, 0);
  } else {
    Position::shift(highlight_, highlightOffset_.x, highlightOffset_.y);
  }
}

// Frame, colour and z order are read when reset makes the highlight, so a new choice shows fully
// only after the next reset.
void QVListLayer::setItemSelectColor(const engine::Color4B& color) {
  useColor_ = true;
  highlightFrame_ = "patch.png";
  highlightColor_ = color;
  highlightZOrder_ = 0;
}

void QVListLayer::setItemSelectSprite(const std::string& frame, int zOrder, const Vec2& offset) {
  useColor_ = false;
  highlightFrame_ = frame;
  highlightZOrder_ = zOrder;
  highlightOffset_ = offset;
}

void QVListLayer::scrollViewDidScroll(engine::ScrollView*) {
  scrolled_ = true;
}

void QVListLayer::onEnter() {
  ScrollView::onEnter();
  tapListener_ = engine::EventListenerTouchOneByOne::create();
  tapListener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return tapBegan(touch); };
  tapListener_->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { tapEnded(touch); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(tapListener_, this);
}

void QVListLayer::onExit() {
  if (tapListener_) {
    getEventDispatcher()->removeEventListener(tapListener_);
    tapListener_ = nullptr;
  }
  ScrollView::onExit();
}

bool QVListLayer::insideView(const Vec2& worldPoint) const {
  const Vec2 point = convertToNodeSpace(worldPoint);
  const Size view = getViewSize();
  return point.x > 0 && point.y > 0 && point.x < view.width && point.y < view.height;
}

bool QVListLayer::tapBegan(engine::Touch* touch) {
  if (!enabled_ || !isVisibleInHierarchy() || !insideView(touch->getLocation())) return false;
  // Cleared at touch down; a scroll before the release sets it again, and tapEnded then ignores
  // the touch.
  scrolled_ = false;
  return true;
}

void QVListLayer::tapEnded(engine::Touch* touch) {
  if (scrolled_ || !insideView(touch->getLocation()) || !(rowHeight_ > 0)) return;
  const Vec2 inContainer = getContainer()->convertToNodeSpace(touch->getLocation());
  // With 5 slots of 100, a tap at y = 430 gives row 4 and index 0. floor matters below the
  // container: y = -10 gives -1 and index 5, which is rejected, where a plain cast would give 0
  // and pick the last row.
  const int row = static_cast<int>(std::floor(inContainer.y / rowHeight_));
  const int index = slots_ - row - 1;
  // Compared with rows_, since a slot that addItem has not filled yet has no row to hand to the
  // callback.
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  if (!itemClickedCallback) {
    selectItem(index);
    return;
  }
  // The callback may remove this list, reset it or replace itemClickedCallback, so the list, the
  // row and the function in use are held by locals.
  engine::RefPtr<QVListLayer> keepAlive(this);
  engine::RefPtr<engine::Node> rowNode = rows_[static_cast<size_t>(index)];
  const ItemClickedCallback callback = itemClickedCallback;
  const bool select = callback(index, rowNode.get(), rowNode->convertToNodeSpace(touch->getLocation()));
  // Returning true asks for the row to be selected; this is skipped if the callback took the list
  // off the stage.
  if (select && isRunning()) selectItem(index);
}
