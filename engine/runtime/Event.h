#pragma once

namespace engine {

class Node;

// Something dispatched to listeners. A listener may stop it: the listeners after it do not get it.
class Event {
 public:
  enum class Type { Touch, Custom };

  explicit Event(Type type) : type_(type) {}
  virtual ~Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Type getType() const { return type_; }
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  // The node of the scene-graph listener being called, or null.
  Node* getCurrentTarget() const { return currentTarget_; }

 private:
  friend class EventDispatcher;

  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

}  // namespace engine
