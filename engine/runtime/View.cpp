/*
 * Keeps the mapping between window pixels and design units, and turns touch input into dispatched
 * touch events. Changing the frame size or the requested design size recomputes the scales and the
 * effective design size that the conversions read. A touch stays in a map under its id from its
 * beginning until it ends or is cancelled; moves and ends for an id not in the map are dropped.
 */
#include "engine/runtime/View.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/Touch.h"

namespace engine {
namespace {

SurfaceAttributes& surfaceAttributes() {
  static SurfaceAttributes attributes;
  return attributes;
}

void dispatch(EventTouch::EventCode code, Touch* touch) {
  // The event lives on the stack, so a listener must not keep its pointer after the dispatch.
  EventTouch event(code, touch);
  Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

View* View::create(const std::string& name) {
  auto* view = new View(name);
  view->autorelease();
  return view;
}

View* View::createWithFrameSize(const std::string& name, const Size& frameSizeInPixels) {
  View* view = create(name);
  view->setFrameSize(frameSizeInPixels);
  return view;
}

void View::setSurfaceAttributes(const SurfaceAttributes& attributes) {
  surfaceAttributes() = attributes;
}

const SurfaceAttributes& View::getSurfaceAttributes() {
  return surfaceAttributes();
}

void View::setFrameSize(const Size& pixels) {
  frameSize_ = pixels;
  updateDesignResolution();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  requestedDesignSize_ = Size(width, height);
  policy_ = policy;
  updateDesignResolution();
}

void View::updateDesignResolution() {
  // Without a positive requested size, one design unit is one pixel.
  if (requestedDesignSize_.width <= 0 || requestedDesignSize_.height <= 0) {
    designSize_ = frameSize_;
    scaleX_ = scaleY_ = 1;
    return;
  }
  // With no usable frame size, scale 1 keeps pixelToDesign from dividing by zero.
  if (frameSize_.width <= 0 || frameSize_.height <= 0) {
    designSize_ = requestedDesignSize_;
    scaleX_ = scaleY_ = 1;
    return;
  }
  switch (policy_) {
    case ResolutionPolicy::FixedHeight:
      // A 2000x1000 frame with 800x500 requested gives scale 1000 / 500 = 2 and a design size of
      // 1000x500; the requested width has no effect on the result.
      scaleX_ = scaleY_ = frameSize_.height / requestedDesignSize_.height;
      designSize_ = Size(frameSize_.width / scaleX_, requestedDesignSize_.height);
      break;
    case ResolutionPolicy::FixedWidth:
      scaleX_ = scaleY_ = frameSize_.width / requestedDesignSize_.width;
      designSize_ = Size(requestedDesignSize_.width, frameSize_.height / scaleY_);
      break;
    case ResolutionPolicy::ExactFit:
      scaleX_ = frameSize_.width / requestedDesignSize_.width;
      scaleY_ = frameSize_.height / requestedDesignSize_.height;
      designSize_ = requestedDesignSize_;
      break;
  }
}

Rect View::getViewportRect() const {
  return {0, 0, designSize_.width * scaleX_, designSize_.height * scaleY_};
}

Vec2 View::pixelToDesign(const Vec2& pixelFromTopLeft) const {
  // Flips y as well as scaling: in a frame 1000 pixels high at scale 2, pixel y 200 becomes (1000
  // - 200) / 2 = 400.
  return {pixelFromTopLeft.x / scaleX_, (frameSize_.height - pixelFromTopLeft.y) / scaleY_};
}

Vec2 View::designToPixel(const Vec2& designPoint) const {
  const Rect viewport = getViewportRect();
  return {viewport.origin.x + designPoint.x * scaleX_, viewport.origin.y + designPoint.y * scaleY_};
}

void View::handleTouchBegan(int id, const Vec2& designPoint) {
  if (touches_.count(id)) {
    log(LogLevel::Warning, "View: touch %d began twice; the first one is cancelled", id);
    finishTouch(id, designPoint, true);
  }
  RefPtr<Touch> touch(new Touch(id, designPoint));
  touch->release();  // the map's reference is the only one
  touches_[id] = touch;
  dispatch(EventTouch::EventCode::Began, touch.get());
}

void View::handleTouchMoved(int id, const Vec2& designPoint) {
  const auto it = touches_.find(id);
  if (it == touches_.end()) return;
  // This extra reference keeps the touch alive if a listener ends it during the dispatch, which
  // erases the map entry.
  RefPtr<Touch> touch = it->second;
  touch->moveTo(designPoint);
  dispatch(EventTouch::EventCode::Moved, touch.get());
}

void View::handleTouchEnded(int id, const Vec2& designPoint) {
  finishTouch(id, designPoint, false);
}

void View::handleTouchCancelled(int id, const Vec2& designPoint) {
  finishTouch(id, designPoint, true);
}

void View::finishTouch(int id, const Vec2& designPoint, bool cancelled) {
  const auto it = touches_.find(id);
  if (it == touches_.end()) return;
  RefPtr<Touch> touch = it->second;
  // Erased before the dispatch, so a callback that finishes the same id again finds nothing and
  // the touch ends only once.
  touches_.erase(it);
  touch->moveTo(designPoint);
  dispatch(cancelled ? EventTouch::EventCode::Cancelled : EventTouch::EventCode::Ended, touch.get());
}

void View::cancelAllTouches() {
  // Looks up the first entry afresh each round, because callbacks may change the map. Passing the
  // touch's current location makes its final delta zero.
  while (!touches_.empty()) {
    const auto it = touches_.begin();
    finishTouch(it->first, it->second->getLocation(), true);
  }
}

}  // namespace engine
