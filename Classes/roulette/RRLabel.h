#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Label;
class Scale9Sprite;
}  // namespace engine

// A panel with an amount and its caption (TOTAL BET, TOTAL WIN) that can count to a new amount.
class RRLabel : public engine::Node {
 public:
  static constexpr const char* kCountTimer = "count-amount";

  static RRLabel* create();
  bool init() override;

  void setLabelString(const std::string& text);
  void setMainString(const std::string& text);
  // At once for a time of 0 or less; otherwise counting there, faster and faster: the value moves
  // by the rate times the time elapsed so far, per second, so it arrives after sqrt(2 x seconds).
  void setAmount(long long amount, float seconds);
  long long getTarget() const { return target_; }
  bool isCounting() const { return isScheduled(kCountTimer); }

  using Node::setContentSize;
  void setContentSize(const engine::Size& size) override;

  engine::Label* getCaption() const { return caption_; }
  engine::Label* getAmountLabel() const { return amount_; }

 private:
  void count(float dt);

  engine::Scale9Sprite* background_ = nullptr;
  engine::Label* caption_ = nullptr;
  engine::Label* amount_ = nullptr;
  double shown_ = 0;
  long long target_ = 0;
  double rate_ = 0;
  float elapsed_ = 0;
};
