#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

// One bet spot of the roulette board: the numbers it covers, where its chips sit, and the
// player's stake on it with the chip that shows it. Other players' bets show only as a marker.
class RRSpot : public engine::Ref {
 public:
  static RRSpot* create();
  bool init() { return true; }

  void addNumber(int n) { numbers_.push_back(n); }
  const std::vector<int>& getNumbers() const { return numbers_; }
  int getNumbersCount() const { return static_cast<int>(numbers_.size()); }
  bool contains(int n) const;

  void setOrigin(float x, float y) { origin_ = engine::Vec2(x, y); }
  void setOrigin(const engine::Vec2& origin) { origin_ = origin; }
  const engine::Vec2& getOrigin() const { return origin_; }

  // The total returned per chip on a win, stake included.
  int multiplier() const;

  int64_t getMyBet() const { return myBet_; }
  // A stake of 0 takes the chip off: removed from the board when removeNodes, else only forgotten
  // (the caller animates it away). A new stake puts the chip and its amount on the board.
  void setMyBet(int64_t amount, engine::Node* board, bool removeNodes, bool playSound);
  void setOtherBet(int64_t amount, engine::Node* board, bool removeNode);

  engine::Sprite* getMyChip() const { return myChip_; }
  engine::Label* getMyLabel() const { return myLabel_; }
  engine::Sprite* getOtherChip() const { return otherChip_; }

  static constexpr int kOtherChipZ = 1;
  static constexpr int kMyChipZ = 2;

 private:
  std::vector<int> numbers_;
  engine::Vec2 origin_;
  int64_t myBet_ = 0;
  // Children of the board, which owns them.
  engine::Sprite* myChip_ = nullptr;
  engine::Label* myLabel_ = nullptr;
  engine::Sprite* otherChip_ = nullptr;
};
