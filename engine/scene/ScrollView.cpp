/*
 * Moves a container node behind a fixed view by dragging, inertia or a timed animation. Each
 * offset change made here goes through moveContainer(), which sets the position and then tells the
 * delegate. A touch runs from onTouchBegan(), which stops any motion, through onTouchMoved() to an
 * end or a cancel; the release then either sets a velocity or slides the container back into
 * range. Inertia and animation share step() and one schedule key, and stopScrolling() ends both.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/NodeRenderer.h"
#include "engine/scene/ScrollViewDelegate.h"

namespace engine {
namespace {

const std::string kStepKey = "scroll-view-step";

// A view of 200 on content of 500 has low -300 and high 0, so -350 becomes -300 and 20 becomes 0.
// With content of 150, low is 50 and each value becomes 50. std::clamp would not do, as it
// requires low <= high.
float clampAxis(float value, float low, float high) {
  // When the container is the smaller one, low > high and the low end wins.
  return std::max(std::min(value, high), low);
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  auto* view = new (std::nothrow) ScrollView();
  if (!view) return nullptr;
  if (!view->initWithViewSize(viewSize, container)) {
    view->release();
    return nullptr;
  }
  view->autorelease();
  return view;
}

bool ScrollView::init() {
  return initWithViewSize(Size(200, 200));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  if (!Layer::init()) return false;
  setViewSize(viewSize);
  // A null container is replaced here by an empty layer, so that the offset methods can use
  // container_ without a test.
  setContainer(container);

  listener_ = EventListenerTouchOneByOne::create();
  // The callbacks hold a plain pointer to this view, so they must not run after it is gone. They
  // call the virtual handlers, which lets a subclass change the touch behaviour.
  listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
  listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
  listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
  listener_->onTouchCancelled = [this](Touch* touch, Event*) { onTouchCancelled(touch); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
  return true;
}

void ScrollView::setViewSize(const Size& size) {
  setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
  // Keeps the new container alive while the old one is removed and released.
  RefPtr<Node> next = container;
  if (!next) {
    next = Layer::create();
    next->setContentSize(getViewSize());
  }
  if (container_) removeChild(container_, true);
  container_ = next;
  // The content offset is the container's position, so that position has to name the lower-left
  // corner, whatever anchor the container came with.
  container_->setIgnoreAnchorPointForPosition(false);
  container_->setAnchorPoint(Vec2::ZERO);
  // The caller may have added the container to this view already.
  if (container_->getParent() != this) addChild(container_);
}

void ScrollView::setContainerSize(const Size& size) {
  container_->setContentSize(size);
}

const Size& ScrollView::getContainerSize() const {
  return container_->getContentSize();
}

Vec2 ScrollView::getContentOffset() const {
  return container_->getPosition();
}

// A view 200 wide on a container 300 wide at scale 2 gives 200 - 600 = -400 as the lowest x.
Vec2 ScrollView::minContainerOffset() const {
  const Size& view = getViewSize();
  const Size& content = container_->getContentSize();
  return {view.width - content.width * container_->getScaleX(), view.height - content.height * container_->getScaleY()};
}

// The axis across a single scroll direction is passed through unclamped.
Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
  const Vec2 low = minContainerOffset();
  const Vec2 high = maxContainerOffset();
  Vec2 result = offset;
  if (direction_ != Direction::Vertical) result.x = clampAxis(offset.x, low.x, high.x);
  if (direction_ != Direction::Horizontal) result.y = clampAxis(offset.y, low.y, high.y);
  return result;
}

void ScrollView::moveContainer(const Vec2& offset) {
  container_->setPosition(offset);
  if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  stopScrolling();
  moveContainer(bounceable_ ? offset : clampedOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
  stopScrolling();
  // Written as a negation so that NaN also moves at once; past this point the duration is above
  // zero, and step() divides by it.
  if (!(seconds > 0)) {
    moveContainer(offset);
    return;
  }
  animating_ = true;
  animationFrom_ = getContentOffset();
  animationTo_ = offset;
  animationTime_ = 0;
  animationDuration_ = seconds;
  startStepping();
}

void ScrollView::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  // Forgets the touch in mid-drag, so that its later events fail the dragging_ test.
  if (!enabled && dragging_) {
    dragging_ = false;
    touchMoved_ = false;
    touchId_ = -1;
  }
}

void ScrollView::setSwallowTouches(bool swallow) {
  listener_->setSwallowTouches(swallow);
}

// A node's own flag stays set when a parent is hidden, so the whole chain is checked; a view that
// is not shown must not claim touches.
bool ScrollView::isShownWithAncestors() const {
  for (const Node* node = this; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  return true;
}

bool ScrollView::onTouchBegan(Touch* touch) {
  // One finger is followed at a time: while dragging_ is set, a second touch is not claimed.
  if (!touchEnabled_ || dragging_ || !isShownWithAncestors()) return false;
  const Vec2 point = convertToNodeSpace(touch->getLocation());
  if (!Rect(Vec2::ZERO, getViewSize()).containsPoint(point)) return false;
  stopScrolling();
  dragging_ = true;
  touchMoved_ = false;
  touchId_ = touch->getId();
  lastMove_ = Vec2::ZERO;
  if (delegate_) delegate_->scrollViewTouchBegan(this, touch);
  return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
  if (!dragging_ || touch->getId() != touchId_) return;
  const Vec2 here = convertToNodeSpace(touch->getLocation());
  if (!touchMoved_) {
    // Until the threshold the container stays still. The move that crosses it applies only the
    // step since the previous event: a finger going from 0 to 5 to 9 moves the container by 4.
    if (here.distance(convertToNodeSpace(touch->getStartLocation())) < kDragThreshold) return;
    touchMoved_ = true;
  }
  Vec2 move = here - convertToNodeSpace(touch->getPreviousLocation());
  if (direction_ == Direction::Horizontal) move.y = 0;
  if (direction_ == Direction::Vertical) move.x = 0;
  lastMove_ = move;
  lastMoveTime_ = Director::getInstance()->now();
  const Vec2 offset = getContentOffset() + move;
  moveContainer(bounceable_ ? offset : clampedOffset(offset));
}

void ScrollView::onTouchEnded(Touch* touch) {
  if (!dragging_ || touch->getId() != touchId_) return;
  // Told before the state is cleared, so that the delegate can still ask isTouchMoved() and tell a
  // tap from a drag.
  if (delegate_) delegate_->scrollViewTouchEnded(this, touch);
  dragging_ = false;
  touchId_ = -1;
  const bool fling = touchMoved_ && Director::getInstance()->now() - lastMoveTime_ <= kFlingTimeout;
  touchMoved_ = false;
  const Vec2 offset = getContentOffset();
  // A container pulled past an end slides back instead of flinging. In range, a last move of 5
  // units starts inertia at 300 units a second.
  if (fling && lastMove_ != Vec2::ZERO && clampedOffset(offset) == offset) {
    // The last move's displacement per frame, at 60 frames a second.
    velocity_ = lastMove_ * 60;
    startStepping();
  } else {
    relocateContainer();
  }
}

void ScrollView::onTouchCancelled(Touch* touch) {
  if (!dragging_ || touch->getId() != touchId_) return;
  if (delegate_) delegate_->scrollViewTouchCancelled(this, touch);
  dragging_ = false;
  touchMoved_ = false;
  touchId_ = -1;
  relocateContainer();
}

void ScrollView::relocateContainer() {
  const Vec2 offset = getContentOffset();
  const Vec2 target = clampedOffset(offset);
  if (target != offset) setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::startStepping() {
  // The shared key keeps a second step from being scheduled beside a running one.
  if (!isScheduled(kStepKey)) schedule([this](float dt) { step(dt); }, kStepKey);
}

void ScrollView::stopScrolling() {
  velocity_ = Vec2::ZERO;
  animating_ = false;
  unschedule(kStepKey);
}

void ScrollView::step(float dt) {
  if (animating_) {
    animationTime_ += dt;
    const float progress = std::min(1.0f, animationTime_ / animationDuration_);
    const Vec2 target = animationTo_;
    // Stops before the last move, so that a scroll the delegate starts from scrollViewDidScroll()
    // is not cancelled here. The inertia branch below keeps the same order.
    if (progress >= 1) stopScrolling();
    moveContainer(animationFrom_ + (target - animationFrom_) * progress);
    return;
  }
  if (velocity_ == Vec2::ZERO) {
    stopScrolling();
    return;
  }
  const Vec2 moved = getContentOffset() + velocity_ * dt;
  const Vec2 kept = clampedOffset(moved);
  // The exponent counts sixtieths of a second, so the slowing does not depend on the frame rate: a
  // dt of 1/30 keeps 0.95 squared, or 0.9025, of the speed.
  velocity_ *= std::pow(kDecelerationPerFrame, dt * 60);
  // Inertia stops at the ends, and once it is slow.
  if (kept != moved || velocity_.length() < kStopSpeed) stopScrolling();
  moveContainer(kept);
}

// Drops motion and touch on leaving the scene; a dragging_ left set would make onTouchBegan()
// refuse every later touch.
void ScrollView::onExit() {
  stopScrolling();
  dragging_ = false;
  touchMoved_ = false;
  touchId_ = -1;
  Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
  NodeRenderer* nodes = clipping_ && isVisible() ? NodeRenderer::from(renderer) : nullptr;
  if (!nodes) {
    Layer::visit(renderer, parentTransform);
    return;
  }
  // The rectangle is in the view's own space, hence the view's transform. The push needs its pop
  // after the visit, or nodes drawn later would be clipped too.
  nodes->pushClipRect(parentTransform * getNodeToParentTransform(), Rect(Vec2::ZERO, getViewSize()));
  Layer::visit(renderer, parentTransform);
  nodes->popClipRect();
}

}  // namespace engine
