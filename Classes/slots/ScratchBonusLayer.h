#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "slots/SlotBonusLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The scratch card: nine shuffled prize cells under stars; two matching scratches win that prize.
class ScratchBonusLayer : public SlotBonusLayer {
 public:
  static constexpr int kCells = 9;

  static ScratchBonusLayer* create(uint64_t bet, const std::string& settings);
  using engine::Layer::init;
  bool init(uint64_t bet, const std::string& settings);

  // The nine cells: each of the first three entries three times; a shorter list repeats what it has.
  static std::vector<int> cellsFor(const std::string& settings);

  // Scratches the star at row, column (0..2) if it may be scratched.
  void animate(int row, int column);
  void checkResult();

  const std::array<int, kCells>& getCells() const { return cells_; }
  engine::Sprite* getStar(int row, int column) const { return stars_[row * 3 + column].get(); }
  engine::Label* getPrizeLabel(int row, int column) const { return labels_[row * 3 + column].get(); }
  engine::Label* getStarsLeftLabel() const { return starsLeft_.get(); }
  const std::vector<uint64_t>& getScratched() const { return scratched_; }

  void onEnter() override;
  void onExit() override;

 private:
  std::array<int, kCells> cells_{};
  std::array<engine::RefPtr<engine::Sprite>, kCells> stars_;
  std::array<engine::RefPtr<engine::Label>, kCells> labels_;
  std::array<bool, kCells> open_{};
  std::vector<uint64_t> scratched_;
  engine::RefPtr<engine::Label> starsLeft_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> touches_;
};
