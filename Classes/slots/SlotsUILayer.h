#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerCustom;
class Label;
class MenuItemSprite;
class MenuItemToggle;
class ProgressTimer;
}  // namespace engine

// The slot screen's control bar: balance, buy button and level at the top, menu and paytable
// buttons in the corners, and line bet, lines, maximum lines, spin and auto-spin at the bottom with
// the BET, LINES, TOTAL BET and WIN displays. It owns the bet.
class SlotsUILayer : public engine::Layer {
 public:
  static constexpr int kMaxLines = 13;

  static SlotsUILayer* create(const std::string& machineName, uint64_t minimumLineBet);
  using engine::Layer::init;
  bool init(const std::string& machineName, uint64_t minimumLineBet);

  uint64_t getLineBet() const { return lineBet_; }
  // lines x line bet, saturating.
  uint64_t getCurrentBet() const;
  int getNumLinesPlaying() const { return lines_; }
  uint64_t getWin() const { return win_; }

  void setBet(uint64_t bet);
  void setLines(int n);
  void setWin(uint64_t win);
  void betChanged(int direction);
  void lineChanged(int delta);
  void maxLinesClicked();
  void spinClicked();
  void autoClicked();
  void menuClicked();
  void buyclicked();
  void showPaytable();
  void adjustBetToUserCoins();
  void disableActions();
  void enableActions();

  bool isAutoSpinOn() const;
  void setAutoSpin(bool on);

  std::function<void(bool automatic)> spinCallback;
  std::function<void(int lines)> linesChangedCallback;
  // The side menu; the screen that owns the bar sets it. Without one the menu button does nothing.
  std::function<void()> menuCallback;

  engine::MenuItemSprite* getSpinButton() const { return spin_.get(); }
  engine::MenuItemSprite* getMaxLinesButton() const { return maxLines_.get(); }
  engine::MenuItemSprite* getBetDownButton() const { return betDown_.get(); }
  engine::MenuItemSprite* getBetUpButton() const { return betUp_.get(); }
  engine::MenuItemSprite* getLinesDownButton() const { return linesDown_.get(); }
  engine::MenuItemSprite* getLinesUpButton() const { return linesUp_.get(); }
  engine::MenuItemToggle* getAutoSpinToggle() const { return auto_.get(); }
  engine::Label* getBetLabel() const { return betLabel_.get(); }
  engine::Label* getLinesLabel() const { return linesLabel_.get(); }
  engine::Label* getTotalBetLabel() const { return totalLabel_.get(); }
  engine::Label* getWinLabel() const { return winLabel_.get(); }
  engine::Label* getBalanceLabel() const { return balance_.get(); }
  engine::Label* getLevelLabel() const { return level_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  bool buildTop();
  bool buildBottom();
  void refreshTotal();
  void refreshBalance();
  void refreshLevel();

  std::string machineName_;
  uint64_t minimumLineBet_ = 1;
  uint64_t lineBet_ = 1;
  int lines_ = kMaxLines;
  uint64_t win_ = 0;
  engine::RefPtr<engine::MenuItemSprite> spin_, maxLines_, betDown_, betUp_, linesDown_, linesUp_;
  engine::RefPtr<engine::MenuItemToggle> auto_;
  engine::RefPtr<engine::Label> betLabel_, linesLabel_, totalLabel_, winLabel_, balance_, level_;
  engine::RefPtr<engine::ProgressTimer> progress_;
  engine::RefPtr<engine::EventListenerCustom> moneyListener_, xpListener_;
};
