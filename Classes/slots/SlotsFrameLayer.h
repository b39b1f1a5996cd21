#pragma once

#include <array>

#include "engine/base/Rect.h"
#include "engine/scene/Layer.h"
#include "slots/SlotPaylines.h"

class LineResult;
class SlotResults;

// The overlay over the five reels: the coloured paylines and the frames around winning cells.
// Every change redraws it at once: each line and frame edge is a 9-point nine-slice of the line
// picture of its colour.
class SlotsFrameLayer : public engine::Layer {
 public:
  // The names of a payline's segments and of a framed symbol's, for scripts.
  static constexpr const char* kLineName = "slots_payline";
  static constexpr const char* kFrameName = "slots_symbol_frame";
  static constexpr std::array<const char*, SlotPaylines::kLines> kColours = {
      "green",    "blue",      "yellow",    "red",     "purple", "orange",  "pink",
      "darkblue", "darkbrown", "lawngreen", "skyblue", "brown",  "lavender"};
  // Where each line enters at the left and leaves at the right, in percent of the reel height.
  static constexpr std::array<float, SlotPaylines::kLines> kEntryPercent = {50, 75, 25, 50, 50, 50, 50,
                                                                            50, 50, 50, 50, 50, 50};
  static constexpr float kThickness = 9;
  static constexpr int kNoFrame = -1;

  static SlotsFrameLayer* create(const engine::Rect& rect, float gap, float inset);
  using engine::Layer::init;
  bool init(const engine::Rect& rect, float gap, float inset);

  void clear();
  void setAllLinesVisibleUpto(int n);
  void showLinesForResult(SlotResults* result);
  void showResult(LineResult* result);
  void setFramesOnLine(int line, int count);
  void setFrame(int reel, int row, int value);

  bool isLineVisible(int line) const { return line >= 0 && line < SlotPaylines::kLines && visible_[line]; }
  int getFrame(int reel, int row) const { return frames_[reel][row]; }
  // The cell box of reel `reel`, row `row`, and the centre the lines pass through.
  engine::Rect cellBox(int reel, int row) const;
  engine::Vec2 cellCentre(int reel, int row) const;

 private:
  void redraw();
  void drawSegment(engine::Vec2 from, engine::Vec2 to, int colour, const char* name);
  // `end` inside a framed cell moves to where the segment from `start` first crosses its box.
  engine::Vec2 cutAtFrame(engine::Vec2 start, engine::Vec2 end, int reel, int row) const;

  engine::Rect rect_;
  float gap_ = 0;
  float inset_ = 5;
  float reelWidth_ = 0;
  std::array<bool, SlotPaylines::kLines> visible_{};
  std::array<std::array<int, SlotPaylines::kRows>, SlotPaylines::kReels> frames_{};
};
