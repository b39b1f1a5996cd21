/*
 * Builds five reels from a machine description, runs them as one spin and works out what the
 * resting grid wins. spin() starts the reels and sets a timer for stop(), which gives each reel a
 * longer delay than its left neighbour. Each reel reports to checkStop() as it settles, and the
 * last one triggers onStoppedCallback. From then on computeResults() can read the resting grid and
 * hand it to evaluate(), which uses nothing but its arguments.
 */
#include "slots/SlotLines.h"

#include <algorithm>

#include "core/GameServices.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/services/AudioEngine.h"
#include "slots/SlotLine.h"

SlotLines* SlotLines::create(const std::string& machineName, const engine::Rect& rect, float gap, float padding) {
  return engine::create<SlotLines>(machineName, rect, gap, padding);
}

bool SlotLines::init(const std::string& machineName, const engine::Rect& rect, float gap, float padding) {
  if (!Layer::init()) return false;
  const std::string name = SlotMachine::playableName(machineName);
  const std::string folder = "slots/" + name + "/sound/";
  rotatingSound_ = folder + "rotating.mp3";
  lineStopSound_ = folder + "line_stop.mp3";
  bonusSound_ = folder + "bonus.mp3";
  rect_ = rect;

  // The reels share what four gaps leave: a rect 1000 wide with gaps of 10 gives reels of 192, the
  // first two centred 96 and 298 from its left edge.
  const float width = (rect.size.width - 4 * gap) / 5;
  for (int i = 0; i < SlotPaylines::kReels; ++i) {
    SlotLine* reel = SlotLine::create();
    if (i < 3) reel->setBonusSound(bonusSound_);
    reel->stopCallback = [this](SlotLine* line) { checkStop(line); };
    reel->setSize(width, rect.size.height);
    reel->setPadding(padding);
    // Anchored at its centre: bottom-left corner on the rect's bottom edge, one gap after the last.
    reel->setPosition(rect.origin.x + i * (width + gap) + width / 2, rect.origin.y + rect.size.height / 2);
    reels_.pushBack(reel);
    addChild(reel);
  }

  machine_ = SlotMachine::load(name);
  for (SymbolMeta* symbol : machine_.getSymbols()) {
    for (int j = 0; j < SlotPaylines::kReels; ++j) {
      for (int copy = 0; copy < symbol->count(j); ++copy) reels_.at(j)->add(symbol);
    }
  }
  for (SlotLine* reel : reels_) {
    if (reel->getStrip().size() < 5)
      engine::log(engine::LogLevel::Error, "SlotLines: a reel of %s holds fewer than five copies", name.c_str());
    // No symbol is visible yet, so this shuffle can mix the whole strip, while the one in spin()
    // must work around the shown symbols. Calling moveTo(0) first would pin the opening five in
    // file order.
    reel->shuffle();
    reel->moveTo(0);
  }
  return true;
}

void SlotLines::spin() {
  if (onSpinStartCallback) onSpinStartCallback();
  if (engine::AudioEngine* audio = GameServices::audio()) audio->playBackgroundMusic(rotatingSound_, true);
  for (SlotLine* reel : reels_) {
    reel->shuffle();
    reel->startSpinning(kAcceleration, kStartSpeed, kTopSpeed, false);
  }
  scheduleOnce([this](float) { stop(); }, kSpinTime, "stop");
}

void SlotLines::stop() {
  for (int i = 0; i < SlotPaylines::kReels; ++i) {
    SlotLine* reel = reels_.at(i);
    if (reel->getState() == SlotLine::kSpinning)
      reel->stopSpinning(kMinimumSpeed, kBounceSpeed, kDecelerationTime, kStopStagger * (i + 1));
  }
}

void SlotLines::checkStop(SlotLine*) {
  engine::AudioEngine* audio = GameServices::audio();
  if (audio) audio->playEffect(lineStopSound_);
  // The reporting reel is already idle here, so only the last one to settle gets past this test,
  // and the callback runs once for the whole set.
  if (isSpinning()) return;
  if (audio) audio->stopBackgroundMusic();
  if (onStoppedCallback) onStoppedCallback();
}

bool SlotLines::isSpinning() const {
  return std::any_of(reels_.begin(), reels_.end(), [](const SlotLine* r) { return r->getState() != SlotLine::kIdle; });
}

void SlotLines::setLinesPlaying(int n) {
  linesPlaying_ = std::clamp(n, 1, SlotPaylines::kLines);
}

SlotGrid SlotLines::grid() const {
  SlotGrid grid{};
  for (int reel = 0; reel < SlotPaylines::kReels; ++reel) {
    for (int row = 0; row < SlotPaylines::kRows; ++row) {
      const Symbol* symbol = reels_.at(reel)->symbolAt(row);
      grid[reel][row] = symbol ? symbol->getMeta() : nullptr;
    }
  }
  return grid;
}

bool SlotLines::arrange(const SlotGrid& grid) {
  bool complete = true;
  // The call stands before the && so that later reels are still arranged after one has failed.
  for (int reel = 0; reel < SlotPaylines::kReels; ++reel) complete = reels_.at(reel)->arrange(grid[reel]) && complete;
  return complete;
}

SlotResults* SlotLines::computeResults() const {
  return computeResults(grid(), linesPlaying_, machine_.getFreeSpins());
}

void SlotLines::evaluate(const SlotGrid& grid, int linesPlaying, const std::array<int, 3>& freeSpins,
                         SlotOutcome& outcome) {
  outcome.numLines = 0;
  const int lines = std::clamp(linesPlaying, 1, SlotPaylines::kLines);
  for (int line = 0; line < lines; ++line) {
    const auto& rows = SlotPaylines::kRowsOfLine[line];
    const SymbolMeta* paying = nullptr;
    int run = 0;
    // A run starts at reel 0 and ends at the first mismatch, bonus, scatter or empty cell. Wilds
    // count even before the paying symbol is known: wild, A, A, wild, B is a run of 4 paying A,
    // while five wilds pay nothing because no symbol was fixed. Symbols are compared by address,
    // so equal cells must share one SymbolMeta.
    for (int reel = 0; reel < SlotPaylines::kReels; ++reel) {
      const SymbolMeta* cell = grid[reel][rows[reel]];
      if (!cell || cell->isBonus() || cell->isScatter()) break;
      if (cell->isWild()) {
        ++run;
      } else if (!paying) {
        paying = cell;
        ++run;
      } else if (cell == paying) {
        ++run;
      } else {
        break;
      }
    }
    if (paying && run >= paying->getMinimumCountToWin())
      outcome.lines[outcome.numLines++] = SlotOutcome::Line{line, run, paying};
  }

  int scatters = 0, bonusReels = 0;
  // Scatters count by cell, bonus symbols by reel: two bonus symbols on reel 0 and one on reel 1
  // make two bonus reels, one short of a bonus round.
  for (const auto& reel : grid) {
    bool bonusOnReel = false;
    for (const SymbolMeta* cell : reel) {
      if (!cell) continue;
      scatters += cell->isScatter();
      bonusOnReel |= cell->isBonus();
    }
    bonusReels += bonusOnReel;
  }
  outcome.scatters = scatters;
  outcome.bonusReels = bonusReels;
  outcome.bonus = bonusReels >= 3;
  // Three scatters pick entry 0, four pick entry 1, and five or more share entry 2.
  outcome.freeSpins = scatters >= 3 ? freeSpins[std::min(scatters, 5) - 3] : 0;
}

SlotResults* SlotLines::computeResults(const SlotGrid& grid, int linesPlaying, const std::array<int, 3>& freeSpins) {
  SlotOutcome outcome;
  evaluate(grid, linesPlaying, freeSpins, outcome);
  SlotResults* results = SlotResults::create();
  for (int i = 0; i < outcome.numLines; ++i) {
    LineResult* line = LineResult::create();
    line->setLine(outcome.lines[i].line);
    line->setCount(outcome.lines[i].count);
    line->setSymbol(const_cast<SymbolMeta*>(outcome.lines[i].symbol));
    results->addLine(line);
  }
  results->setBonus(outcome.bonus);
  results->setFreeSpins(outcome.freeSpins);
  return results;
}
