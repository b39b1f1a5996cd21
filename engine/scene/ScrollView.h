#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class ScrollViewDelegate;
class Touch;

// A view of `viewSize` onto a larger container node, moved by dragging. The content offset is the
// container's position: the container's lower-left corner relative to the view's. Offsets run from
// minContainerOffset() = view size − container size × scale (positive when the container is the
// smaller one, which keeps it at the view's top or right end) to maxContainerOffset() = (0, 0); a
// drag may pull past them (bounceable), and the container slides back on release. A release after
// a drag keeps the last move's speed and slows down frame by frame (inertia). Only the view's
// rectangle is drawn.
//
// Touches that begin inside the view are claimed (swallowed only if asked); a drag starts once the
// finger has moved kDragThreshold units. isDragging() is true from the touch's start to its end.
class ScrollView : public Layer {
 public:
  enum class Direction { Horizontal, Vertical, Both };

  static constexpr float kDragThreshold = 7;
  static constexpr float kDecelerationPerFrame = 0.95f;  // speed kept per 1/60 s of inertia
  static constexpr float kStopSpeed = 60;                // units a second below which inertia ends
  static constexpr float kBounceDuration = 0.15f;
  static constexpr float kFlingTimeout = 0.1f;  // a finger resting this long before release does not fling

  static ScrollView* create(const Size& viewSize, Node* container = nullptr);

  bool init() override;
  virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

  void setViewSize(const Size& size);
  const Size& getViewSize() const { return getContentSize(); }
  // The container, anchored at its lower-left corner; a null one is replaced by an empty layer.
  void setContainer(Node* container);
  Node* getContainer() const { return container_.get(); }
  void setContainerSize(const Size& size);
  const Size& getContainerSize() const;
  void setDirection(Direction direction) { direction_ = direction; }
  Direction getDirection() const { return direction_; }

  // Moves the container (at once, or over kBounceDuration seconds) and tells the delegate.
  void setContentOffset(const Vec2& offset, bool animated = false);
  void setContentOffsetInDuration(const Vec2& offset, float seconds);
  Vec2 getContentOffset() const;
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const { return Vec2::ZERO; }

  void setBounceable(bool bounceable) { bounceable_ = bounceable; }
  bool isBounceable() const { return bounceable_; }
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setSwallowTouches(bool swallow);
  bool isDragging() const { return dragging_; }
  bool isTouchMoved() const { return touchMoved_; }
  // Inertia or an animated offset is under way.
  bool isScrolling() const { return velocity_ != Vec2::ZERO || animating_; }

  void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
  ScrollViewDelegate* getDelegate() const { return delegate_; }
  void setClippingToBounds(bool clipping) { clipping_ = clipping; }
  bool isClippingToBounds() const { return clipping_; }

  void onExit() override;
  void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

 protected:
  virtual bool onTouchBegan(Touch* touch);
  virtual void onTouchMoved(Touch* touch);
  virtual void onTouchEnded(Touch* touch);
  virtual void onTouchCancelled(Touch* touch);

 private:
  bool isShownWithAncestors() const;
  Vec2 clampedOffset(const Vec2& offset) const;
  void step(float dt);
  void startStepping();
  void stopScrolling();
  void relocateContainer();
  void moveContainer(const Vec2& offset);

  RefPtr<Node> container_;
  RefPtr<EventListenerTouchOneByOne> listener_;
  ScrollViewDelegate* delegate_ = nullptr;
  Direction direction_ = Direction::Both;
  bool bounceable_ = true;
  bool clipping_ = true;
  bool touchEnabled_ = true;
  bool dragging_ = false;
  bool touchMoved_ = false;
  int touchId_ = -1;
  Vec2 lastMove_;
  double lastMoveTime_ = 0;
  Vec2 velocity_;  // units a second
  bool animating_ = false;
  Vec2 animationFrom_, animationTo_;
  float animationTime_ = 0, animationDuration_ = 0;
};

}  // namespace engine
