#pragma once

#include <vector>

#include "engine/scene/Node.h"
#include "roulette/Roulette.h"

namespace engine {
class Label;
class Scale9Sprite;
}  // namespace engine

// The strip of recent numbers, oldest at the top: reds in the left column, blacks in the right,
// zeros in the middle; the newest blinks.
class RRResults : public engine::Node {
 public:
  static constexpr float kRowHeight = 40;

  static RRResults* create(RouletteGametype type);
  using Node::init;
  bool init(RouletteGametype type);

  void addNumber(int n);
  void clear();
  void stopBlinking();
  void layout();

  using Node::setContentSize;
  void setContentSize(const engine::Size& size) override;

  int getCapacity() const { return capacity_; }
  const std::vector<engine::Label*>& getLabels() const { return labels_; }
  engine::Label* getTitle() const { return title_; }

 private:
  RouletteGametype type_ = com::quorvinlabs::ROULETTE_EUROPEAN;
  engine::Scale9Sprite* background_ = nullptr;
  engine::Label* title_ = nullptr;
  std::vector<engine::Label*> labels_;  // children, oldest first
  int capacity_ = 0;
};
