#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;
class Touch;

// The element of the scene graph. A node has a place in its parent (position of its anchor point,
// scale, clockwise rotation in degrees, never wrapped), a content size, visibility, opacity and a
// colour tint (each optionally cascading to its children), a tag, a name and a local z-order.
// Children are drawn by z-order, ties in the order they were added: negative z behind the node
// itself, the rest in front.
//
// Lifecycle: a node enters (onEnter) when it joins a running scene and exits (onExit) when it
// leaves; its actions and timers run only while it is running. cleanup() stops them for good, for
// the node and its descendants; removeChild and removeFromParent clean up unless told not to.
// Subclasses that override the lifecycle calls chain to Node's.
//
// Drawable subclasses override draw(), which the draw step calls with the node-to-world transform.
// Each overloaded setter funnels into one virtual (setPosition(const Vec2&), setScale(x, y)); a
// subclass that overrides it adds `using Node::setPosition;` (or setScale, addChild) to keep the
// other forms callable on its own type.
class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  static Node* create();

  Node();
  ~Node() override;
  // A subclass whose init takes arguments also overrides this one or brings it in with
  // `using Node::init;` (clang's -Woverloaded-virtual asks for one or the other).
  virtual bool init();

  // Geometry.
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchorPoint_; }
  Vec2 getAnchorPointInPoints() const;
  // When set, the position places the node's lower-left corner and the anchor is only the pivot of
  // nothing: scale and rotation turn around the corner too (scenes use it).
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }
  void setScale(float scale) { setScale(scale, scale); }
  virtual void setScale(float scaleX, float scaleY);
  void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
  void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }

  // The node's box in its parent's space: the content rectangle through the node's transform.
  Rect getBoundingBox() const;
  const AffineTransform& getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // As above, with node points measured from the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;
  Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

  // Appearance.
  virtual void setVisible(bool visible);
  bool isVisible() const { return visible_; }
  // This node and all its ancestors visible: what widgets ask before they take a touch.
  bool isVisibleInHierarchy() const;
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return realOpacity_; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return realColor_; }
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  virtual void updateDisplayedColor(const Color3B& parentColor);
  virtual void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return cascadeColor_; }

  // Identity.
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setUserData(void* data) { userData_ = data; }
  void* getUserData() const { return userData_; }
  void setUserObject(Ref* object) { userObject_ = object; }
  Ref* getUserObject() const { return userObject_.get(); }

  // Tree.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <typename T>
  T getChildByTag(int tag) const {
    return dynamic_cast<T>(getChildByTag(tag));
  }
  template <typename T>
  T getChildByName(const std::string& name) const {
    return dynamic_cast<T>(getChildByName(name));
  }
  const Vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  // A new z-order also moves the node after its siblings of that z-order.
  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  virtual void reorderChild(Node* child, int localZOrder);
  void sortAllChildren();

  // Lifecycle.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // Drawing: visit draws the children behind, the node, then the children in front.
  virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
  virtual void draw(Renderer& renderer, const AffineTransform& transform);

  // Actions.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // Timers, keyed by name on this node; they pause while the node is not running.
  using TimerCallback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;
  void schedule(TimerCallback callback, const std::string& key);
  void schedule(TimerCallback callback, float interval, const std::string& key);
  void schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key);
  void schedule(TimerCallback callback, const std::string& key, float interval, unsigned repeat, float delay);
  void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void unscheduleAllCallbacks();
  virtual void update(float dt);

  // Stops or restarts this node's actions and timers (not its children's).
  void pause();
  void resume();

  Scheduler* getScheduler() const { return scheduler_; }
  ActionManager* getActionManager() const { return actionManager_; }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

  // Changes whenever any node's children, z-order or parent change: listeners ordered by the scene
  // graph are re-sorted when it moves.
  static uint64_t sceneGraphRevision();

 protected:
  void markTransformDirty() { transformDirty_ = true; }

 private:
  void insertChild(Node* child, int localZOrder);
  void detachChild(Node* child, bool cleanup);
  void updateCascadeOpacity();
  void updateCascadeColor();

  Vec2 position_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  mutable AffineTransform transform_;
  mutable bool transformDirty_ = true;
  bool ignoreAnchor_ = false;

  bool visible_ = true;
  bool running_ = false;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  bool reorderDirty_ = false;
  uint8_t realOpacity_ = 255;
  uint8_t displayedOpacity_ = 255;
  Color3B realColor_;
  Color3B displayedColor_;

  int tag_ = kInvalidTag;
  std::string name_;
  int localZOrder_ = 0;
  uint64_t orderOfArrival_ = 0;
  void* userData_ = nullptr;
  RefPtr<Ref> userObject_;

  Node* parent_ = nullptr;
  Vector<Node*> children_;

  Scheduler* scheduler_;
  ActionManager* actionManager_;
  EventDispatcher* eventDispatcher_;
};

}  // namespace engine
