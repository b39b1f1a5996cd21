#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "slots/LineResult.h"

// What one spin shows: the winning paylines in ascending line order, whether the bonus round is
// triggered and how many free spins the scatters give.
class SlotResults : public engine::Ref {
 public:
  static SlotResults* create();
  bool init() { return true; }

  ~SlotResults() override = default;
  virtual bool getBonus() const { return bonus_; }
  virtual void setBonus(bool bonus) { bonus_ = bonus; }
  virtual int getFreeSpins() const { return freeSpins_; }
  virtual void setFreeSpins(int freeSpins) { freeSpins_ = freeSpins; }

  size_t numLines() const { return lines_.size(); }
  LineResult* getResult(size_t i) const { return lines_.at(i); }
  void addLine(LineResult* line) { lines_.pushBack(line); }

  // The coins the winning lines pay at `lineBet`: winnings[count - 1] x line bet, summed in 64
  // bits and saturating rather than wrapping.
  uint64_t win(uint64_t lineBet) const;

 private:
  bool bonus_ = false;
  int freeSpins_ = 0;
  engine::Vector<LineResult*> lines_;
};
