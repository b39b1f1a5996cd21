#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Receives the events of one kind from the EventDispatcher. A listener is either ordered by the
// scene graph (attached to a node: front-most nodes first, called only while the node is running;
// a touch begins only on a node shown with its ancestors) or by a fixed priority (lower first;
// negative before every scene-graph listener, positive after them). A listener belongs to one
// dispatcher registration at a time.
class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, Custom };

  Type getType() const { return type_; }
  const std::string& getListenerId() const { return listenerId_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  bool isRegistered() const { return registered_; }
  Node* getAssociatedNode() const { return node_; }
  Ref* getOwner() const { return owner_; }
  int getFixedPriority() const { return fixedPriority_; }
  virtual bool checkAvailable() const = 0;

 protected:
  EventListener(Type type, std::string listenerId) : type_(type), listenerId_(std::move(listenerId)) {}

 private:
  friend class EventDispatcher;

  Type type_;
  std::string listenerId_;
  bool enabled_ = true;
  bool paused_ = false;
  bool registered_ = false;
  Node* node_ = nullptr;
  Ref* owner_ = nullptr;  // not retained: the owner removes its listener before it goes
  int fixedPriority_ = 0;
};

}  // namespace engine
