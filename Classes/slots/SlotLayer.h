#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "slots/SlotCommand.h"
#include "ui/QVSnackbarConfig.h"

class SlotLines;
class SlotsFrameLayer;
class SlotsUILayer;

// The slot machine screen: background, reels, dividers, frame, payline overlay and control bar; one
// spin from bet to payout, the free-spin counter, the bonus rounds, and the presentation of a result
// as a timed queue of SlotCommands. Every coin moves through the wallet.
class SlotLayer : public engine::Layer {
 public:
  static constexpr int kSideMenuZ = 1010;
  static constexpr const char* kNoChipsText =
      "You don't have enough chips to play this bet. You can either reduce your bet or buy more chips.";

  static SlotLayer* create(const std::string& machineName, uint64_t minLineBet);
  using engine::Layer::init;
  bool init(const std::string& machineName, uint64_t minLineBet);

  // More than 5 x the total bet, without overflow.
  static bool isBigWin(uint64_t win, uint64_t totalBet);

  void spin();
  void processCommand(SlotCommand* command);
  void update(float dt) override;
  void onExit() override;
  // The menu button: until the side menu is built, a question that leads back to the lobby.
  void menuClicked();

  SlotLines* getReels() const { return reels_.get(); }
  SlotsUILayer* getControlBar() const { return bar_.get(); }
  SlotsFrameLayer* getFrameLayer() const { return frame_.get(); }
  const engine::Rect& getReelRect() const { return reelRect_; }
  int getFreeSpinsLeft() const { return freeSpinsLeft_; }
  bool isSpinning() const { return spinning_; }
  bool isBonusOpen() const { return bonusOpen_; }
  const engine::Vector<SlotCommand*>& getQueue() const { return queue_; }
  const std::string& getMachineName() const { return machineName_; }
  // The coins the last spin paid on its lines.
  uint64_t getLastWin() const { return lastWin_; }

 private:
  void compose(uint64_t minLineBet);
  void spinRequested(bool automatic);
  void spinStarted();
  void stopped();
  void queue(SlotCommand* command) { queue_.pushBack(command); }
  void frameSymbols(bool scatters);
  void showFreeSpins();
  void openBonus();

  engine::Vector<SlotCommand*> queue_;
  engine::RefPtr<SlotsUILayer> bar_;
  engine::RefPtr<SlotLines> reels_;
  engine::RefPtr<SlotsFrameLayer> frame_;
  engine::Rect reelRect_;
  int freeSpinsLeft_ = 0;
  std::string machineName_;
  bool spinning_ = false;
  bool bonusOpen_ = false;
  bool refused_ = false;
  uint64_t lastWin_ = 0;
  std::string spinSound_;
  QVSnackbarConfig snackbarConfig_;
};
