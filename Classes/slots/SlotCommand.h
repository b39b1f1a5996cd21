#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "slots/LineResult.h"
#include "slots/SlotResults.h"

// The steps the slot screen queues to present a result.
enum SlotCommandType : int {
  kSlotShowLine = 0,        // one winning line (line result)
  kSlotFreeSpins = 1,       // award free spins (free spins, sound flag)
  kSlotFrameBonus = 2,      // frame the bonus symbols
  kSlotOpenBonus = 3,       // open the bonus round
  kSlotEnableControls = 4,  // re-enable the controls
  kSlotShowAllLines = 5,    // every winning line (full result, sound flag)
  kSlotWait = 6,            // wait only, before the next automatic spin
};

// One timed step of the queue: it is carried out once its delay has run out (strictly below 0).
class SlotCommand : public engine::Ref {
 public:
  static SlotCommand* create(SlotCommandType type, float delay);
  bool init(SlotCommandType type, float delay) {
    type_ = type;
    delay_ = delay;
    return true;
  }

  SlotCommandType getType() const { return type_; }
  float getDelay() const { return delay_; }
  void enableSound() { sound_ = true; }
  bool hasSound() const { return sound_; }
  void setLineResult(LineResult* result) { lineResult_ = result; }
  LineResult* getLineResult() const { return lineResult_.get(); }
  void setFullResult(SlotResults* result) { fullResult_ = result; }
  SlotResults* getFullResult() const { return fullResult_.get(); }
  void setFreeSpins(int n) { freeSpins_ = n; }
  int getFreeSpins() const { return freeSpins_; }
  void delta(float dt) { delay_ -= dt; }
  bool isReady() const { return delay_ < 0; }

 private:
  SlotCommandType type_ = kSlotShowLine;
  float delay_ = 0;
  bool sound_ = false;
  int freeSpins_ = 0;
  engine::RefPtr<LineResult> lineResult_;
  engine::RefPtr<SlotResults> fullResult_;
};
