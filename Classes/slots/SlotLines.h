#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "slots/SlotMachine.h"
#include "slots/SlotPaylines.h"
#include "slots/SlotResults.h"

class SlotLine;

// The 5 x 3 symbols a machine shows: grid[reel][row], reel 0 left, row 0 bottom.
using SlotGrid = std::array<std::array<const SymbolMeta*, SlotPaylines::kRows>, SlotPaylines::kReels>;

// What a grid wins, without allocating: the winning lines in ascending order, the bonus flag and the
// free spins. SlotLines::computeResults turns it into a SlotResults.
struct SlotOutcome {
  struct Line {
    int line;
    int count;
    const SymbolMeta* symbol;
  };
  std::array<Line, SlotPaylines::kLines> lines;
  int numLines = 0;
  bool bonus = false;
  int freeSpins = 0;
  int scatters = 0;
  int bonusReels = 0;
};

// The machine: five reels side by side in a rectangle, started and stopped as one, and the
// evaluation of what they show against the 13 paylines, the scatter rule and the bonus rule.
class SlotLines : public engine::Layer {
 public:
  static constexpr float kAcceleration = 550, kStartSpeed = 1700, kTopSpeed = 4000;
  static constexpr float kMinimumSpeed = 400, kBounceSpeed = 500, kDecelerationTime = 0.25f;
  static constexpr float kStopStagger = 0.25f;
  static constexpr float kSpinTime = 1.75f;

  static SlotLines* create(const std::string& machineName, const engine::Rect& rect, float gap, float padding);
  using engine::Layer::init;
  bool init(const std::string& machineName, const engine::Rect& rect, float gap, float padding);

  void spin();
  void stop();
  bool isSpinning() const;
  SlotResults* computeResults() const;
  void setLinesPlaying(int n);
  int getLinesPlaying() const { return linesPlaying_; }
  SlotLine* getLine(int i) const { return reels_.at(i); }
  const std::string& getBonusSettings() const { return machine_.getBonusSettings(); }
  std::string bonusSymbolName() const { return machine_.bonusSymbolName(); }
  const SlotMachine& getMachine() const { return machine_; }
  const engine::Rect& getRect() const { return rect_; }
  SlotGrid grid() const;
  // Lays the reels at rest out to show `grid` (tests and tools); false when a reel lacks a symbol.
  bool arrange(const SlotGrid& grid);

  std::function<void()> onSpinStartCallback;
  std::function<void()> onStoppedCallback;

  // The evaluation of any grid; computeResults() is this on the grid the reels show.
  static void evaluate(const SlotGrid& grid, int linesPlaying, const std::array<int, 3>& freeSpins,
                       SlotOutcome& outcome);
  static SlotResults* computeResults(const SlotGrid& grid, int linesPlaying, const std::array<int, 3>& freeSpins);

 private:
  void checkStop(SlotLine* reel);

  SlotMachine machine_;
  engine::Vector<SlotLine*> reels_;
  engine::Rect rect_;
  std::string rotatingSound_, lineStopSound_, bonusSound_;
  int linesPlaying_ = 1;
};
