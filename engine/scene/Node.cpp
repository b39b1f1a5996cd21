/*
 * Implements the scene tree: parent links, transforms, inherited opacity and colour, entry and
 * exit, drawing order, and the forwarding of actions and timers. Geometry setters only mark the
 * transform dirty and the next read rebuilds it, whereas opacity and colour are pushed down to the
 * children at once. Adding or removing a child updates its inherited tint and, under a running
 * parent, runs its enter or exit calls. Actions and timers are registered with the shared managers
 * under the node as target and are paused while it is not running.
 */
#include "engine/scene/Node.h"

#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"

namespace engine {
namespace {

// Grows whenever children are added, removed or reordered in any node, so comparing two readings
// tells whether the tree changed in between. Visibility and transforms do not count.
uint64_t revision = 0;
// Shared by all nodes; a later arrival has the higher number, which breaks ties between equal z
// orders.
uint64_t nextArrival = 0;

constexpr float kRadiansPerDegree = static_cast<float>(M_PI / 180.0);

}  // namespace

uint64_t Node::sceneGraphRevision() {
  return revision;
}

Node* Node::create() {
  return engine::create<Node>();
}

// The Director's services are looked up once and used until the destructor, so the Director has to
// be available before the first node is made.
Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()),
      eventDispatcher_(Director::getInstance()->getEventDispatcher()) {}

Node::~Node() {
  // A child may be referenced elsewhere and outlive its parent; without this its parent pointer
  // would dangle.
  for (Node* child : children_) child->parent_ = nullptr;
  // Timers, actions and listeners refer to this node by pointer and must not fire once it is gone.
  scheduler_->unscheduleAllForTarget(this);
  actionManager_->removeAllActionsFromTarget(this);
  eventDispatcher_->removeEventListenersForTarget(this);
}

bool Node::init() {
  return true;
}

void Node::setPosition(const Vec2& position) {
  position_ = position;
  transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
  anchorPoint_ = anchor;
  transformDirty_ = true;
}

// The anchor is a fraction of the content size: (0.5, 0.5) of a 100 by 40 node is (50, 20).
Vec2 Node::getAnchorPointInPoints() const {
  return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
  contentSize_ = size;
  transformDirty_ = true;
}

void Node::setScale(float scaleX, float scaleY) {
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  transformDirty_ = true;
}

void Node::setRotation(float degrees) {
  rotation_ = degrees;
  transformDirty_ = true;
}

const AffineTransform& Node::getNodeToParentTransform() const {
  // The matrix is a cache, so every setter that feeds it has to set the dirty flag.
  if (!transformDirty_) return transform_;
  // parent point = position + R(clockwise) * S * (node point - anchor in points)
  float cosine = 1, sine = 0;
  if (rotation_ != 0) {
    const float radians = rotation_ * kRadiansPerDegree;
    cosine = std::cos(radians);
    sine = std::sin(radians);
  }
  AffineTransform& t = transform_;
  // A point maps to (a*x + c*y + tx, b*x + d*y + ty). At 90 degrees and scale 1, a = 0, b = -1, c
  // = 1 and d = 0, so (1, 0) turns to (0, -1), which is clockwise with y pointing up.
  t.a = cosine * scaleX_;
  t.b = -sine * scaleX_;
  t.c = sine * scaleY_;
  t.d = cosine * scaleY_;
  const Vec2 anchor = ignoreAnchor_ ? Vec2::ZERO : getAnchorPointInPoints();
  // Chosen so that the anchor lands exactly on the position: position (200, 100) with an anchor of
  // (50, 20) points, unrotated and unscaled, gives a translation of (150, 80).
  t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
  t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
  transformDirty_ = false;
  return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform result = getNodeToParentTransform();
  for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
    // Each ancestor multiplies from the left, so the node's own transform is applied first and the
    // root's last.
    result = ancestor->getNodeToParentTransform() * result;
  }
  return result;
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().apply(Rect(Vec2::ZERO, contentSize_));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // The AR variants measure from the anchor instead of the content's origin, so the anchor itself
  // converts to (0, 0).
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
  return convertToNodeSpaceAR(touch->getLocation());
}

void Node::setVisible(bool visible) {
  visible_ = visible;
}

bool Node::isVisibleInHierarchy() const {
  for (const Node* node = this; node; node = node->parent_) {
    if (!node->visible_) return false;
  }
  return true;
}

void Node::setOpacity(uint8_t opacity) {
  realOpacity_ = opacity;
  updateCascadeOpacity();
}

void Node::updateCascadeOpacity() {
  // A parent that does not cascade counts as fully opaque, which leaves the node its own opacity.
  const uint8_t parentOpacity =
      parent_ && parent_->isCascadeOpacityEnabled() ? parent_->getDisplayedOpacity() : uint8_t{255};
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // The product is computed as int, so it cannot overflow: 128 under a parent at 128 gives 16384 /
  // 255 = 64. The set value stays in realOpacity_, so repeated updates lose nothing.
  displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
  if (!cascadeOpacity_) return;
  for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (cascadeOpacity_ == enabled) return;
  cascadeOpacity_ = enabled;
  updateCascadeOpacity();
  if (!enabled) {
    // With the flag now off, the update above no longer reaches the children, so they are returned
    // to their own opacity here.
    for (Node* child : children_) child->updateDisplayedOpacity(255);
  }
}

void Node::setColor(const Color3B& color) {
  realColor_ = color;
  updateCascadeColor();
}

void Node::updateCascadeColor() {
  const Color3B parentColor =
      parent_ && parent_->isCascadeColorEnabled() ? parent_->getDisplayedColor() : Color3B::WHITE;
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  // Each channel scales like opacity: 200 under a parent channel of 100 gives 20000 / 255 = 78,
  // and white changes nothing.
  displayedColor_ = {static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                     static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                     static_cast<uint8_t>(realColor_.b * parentColor.b / 255)};
  if (!cascadeColor_) return;
  for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (cascadeColor_ == enabled) return;
  cascadeColor_ = enabled;
  updateCascadeColor();
  if (!enabled) {
    // As with opacity, the children must be reset directly because the update stops at this node.
    for (Node* child : children_) child->updateDisplayedColor(Color3B::WHITE);
  }
}

void Node::addChild(Node* child) {
  // Keeps the z order the child was given earlier through setLocalZOrder.
  insertChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (child) child->tag_ = tag;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child) child->name_ = name;
  insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
  if (!child) {
    log(LogLevel::Error, "Node::addChild: no child given");
    return;
  }
  // Moving a node means removing it from its old parent first; a refused child keeps its parent
  // and z order.
  if (child->parent_ || child == this) {
    log(LogLevel::Error, "Node::addChild: the node already has a parent");
    return;
  }
  children_.pushBack(child);
  child->parent_ = this;
  child->localZOrder_ = localZOrder;
  child->orderOfArrival_ = ++nextArrival;
  reorderDirty_ = true;
  ++revision;
  // The child takes on the inherited tint before it enters, so its onEnter already sees the final
  // values.
  if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
  if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
  // Under a parent that is not running the child waits for the parent's own onEnter; here it has
  // to catch up at once.
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
  // Keep the child alive through its own exit and cleanup calls.
  RefPtr<Node> keepAlive(child);
  // Exit and cleanup run while the child is still linked, so its overrides can still reach the
  // parent.
  if (running_ && child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  // The exit calls may already have taken the child out.
  if (child->parent_ != this) return;
  child->parent_ = nullptr;
  // Without a parent the child shows its own opacity and colour again.
  if (cascadeOpacity_) child->updateDisplayedOpacity(255);
  if (cascadeColor_) child->updateDisplayedColor(Color3B::WHITE);
  children_.eraseObject(child);
  ++revision;
}

void Node::removeChildByTag(int tag, bool cleanup) {
  removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // Taken out all at once (one child at a time would be quadratic); a child that leaves or is
  // removed during a sibling's exit is skipped, one added then stays.
  Vector<Node*> children;
  children.swap(children_);
  ++revision;
  for (Node* child : children) {
    // Children still waiting in the local list keep their parent pointer, so a sibling's exit code
    // can still remove one; that clears the pointer and this test skips it.
    if (child->parent_ != this) continue;
    if (running_ && child->running_) {
      child->onExitTransitionDidStart();
      child->onExit();
    }
    if (cleanup) child->cleanup();
    // The child's own exit or cleanup code may have detached it.
    if (child->parent_ != this) continue;
    child->parent_ = nullptr;
    if (cascadeOpacity_) child->updateDisplayedOpacity(255);
    if (cascadeColor_) child->updateDisplayedColor(Color3B::WHITE);
  }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : children_) {
    // With duplicate tags the first in the current list order wins, and sorting can change that
    // order.
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  // Without siblings there is nothing to reorder; the value is used when the node is added without
  // an explicit z order.
  if (!parent_) {
    localZOrder_ = z;
    return;
  }
  parent_->reorderChild(this, z);
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child || child->parent_ != this) return;
  child->localZOrder_ = localZOrder;
  // A new arrival number puts the child in front of siblings with the same z order, even if its
  // own z order did not change.
  child->orderOfArrival_ = ++nextArrival;
  reorderDirty_ = true;
  ++revision;
}

void Node::sortAllChildren() {
  if (!reorderDirty_) return;
  // Lower z first, then earlier arrival: (z 0, arrival 5), (z 0, arrival 3), (z -1, arrival 9)
  // becomes (-1, 9), (0, 3), (0, 5).
  children_.stableSort([](const Node* a, const Node* b) {
    return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                              : a->orderOfArrival_ < b->orderOfArrival_;
  });
  reorderDirty_ = false;
}

void Node::onEnter() {
  // Set before the children are visited, so that a child added from a sibling's onEnter is entered
  // by insertChild.
  running_ = true;
  // Releases the timers and actions that were registered as paused before the node entered.
  resume();
  // Children may be added or removed by their siblings' onEnter: walk a copy, and skip those that
  // left or were entered on being added.
  const Vector<Node*> children = children_;
  for (Node* child : children) {
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
}

void Node::onEnterTransitionDidFinish() {
  const Vector<Node*> children = children_;
  for (Node* child : children) {
    if (child->parent_ == this) child->onEnterTransitionDidFinish();
  }
}

void Node::onExitTransitionDidStart() {
  const Vector<Node*> children = children_;
  for (Node* child : children) {
    if (child->parent_ == this) child->onExitTransitionDidStart();
  }
}

void Node::onExit() {
  pause();
  running_ = false;
  const Vector<Node*> children = children_;
  for (Node* child : children) {
    if (child->parent_ == this && child->running_) child->onExit();
  }
}

// Drops actions and timers for the whole subtree. Removing a child without cleanup leaves them
// paused, and they continue when the child enters again.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  const Vector<Node*> children = children_;
  for (Node* child : children) child->cleanup();
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
  // Hiding a node skips its whole subtree, whatever the children's own flags say.
  if (!visible_) return;
  const AffineTransform transform = parentTransform * getNodeToParentTransform();
  // The split below needs the children with negative z order at the front of the list.
  sortAllChildren();
  size_t i = 0;
  // The count is read once, so draw and visit overrides must not remove children from this node.
  const size_t count = children_.size();
  for (; i < count; ++i) {
    Node* child = children_.at(i);
    if (child->localZOrder_ >= 0) break;
    child->visit(renderer, transform);
  }
  // The node draws between the two groups: with children at z -1, 0 and 2, the order is -1, the
  // node itself, 0, 2.
  draw(renderer, transform);
  for (; i < count; ++i) children_.at(i)->visit(renderer, transform);
}

void Node::draw(Renderer&, const AffineTransform&) {}

Action* Node::runAction(Action* action) {
  // An action started before the node enters waits paused until onEnter resumes it.
  actionManager_->addAction(action, this, !running_);
  return action;
}

void Node::stopAllActions() {
  actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag) {
  actionManager_->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  actionManager_->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
  return actionManager_->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
  return actionManager_->getNumberOfRunningActionsInTarget(this);
}

void Node::schedule(TimerCallback callback, const std::string& key) {
  schedule(std::move(callback), 0, kRepeatForever, 0, key);
}

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
  schedule(std::move(callback), interval, kRepeatForever, 0, key);
}

void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key) {
  // All the schedule overloads end here; a callback scheduled before entry starts paused, like an
  // action.
  scheduler_->schedule(std::move(callback), this, interval, repeat, delay, !running_, key, this);
}

void Node::schedule(TimerCallback callback, const std::string& key, float interval, unsigned repeat, float delay) {
  schedule(std::move(callback), interval, repeat, delay, key);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
  // A repeat count of 0 means a single run after the delay.
  schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
  scheduler_->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
  return scheduler_->isScheduled(key, this);
}

void Node::scheduleUpdate() {
  scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
  // The lambda holds a bare pointer to the node, so the destructor's unscheduling has to remove
  // it.
  scheduler_->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_, this);
}

void Node::unscheduleUpdate() {
  scheduler_->unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
  scheduler_->unscheduleAllForTarget(this);
}

void Node::update(float) {}

void Node::pause() {
  // Timers and actions are paused and resumed as a pair; onExit and onEnter rely on both stopping
  // and starting together.
  scheduler_->pauseTarget(this);
  actionManager_->pauseTarget(this);
}

void Node::resume() {
  scheduler_->resumeTarget(this);
  actionManager_->resumeTarget(this);
}

}  // namespace engine
