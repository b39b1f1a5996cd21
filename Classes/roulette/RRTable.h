#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/scene/Layer.h"
#include "roulette/Roulette.h"
#include "table/TPTable.h"

namespace engine {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace engine

class RRBetButtons;
class RRBoard;
class RRLabel;
class RRResults;
class RRWheel;
class TPSeat;

// The roulette screen's table: the wheel, the recent numbers and the board on a container that
// slides so that either the board or the wheel is in view, the chip selector, the TOTAL BET and
// TOTAL WIN panels, five seats with the local player at the bottom left, and the DONE button.
// It wires the board and the selector together and hands the player's actions to its owner.
class RRTable : public engine::Layer {
 public:
  static constexpr int kSeats = 5;
  static constexpr const char* kShowNumberTimer = "show-number";
  static constexpr float kSlideSeconds = 1;

  static RRTable* create(RouletteGametype type);
  using Layer::init;
  bool init(RouletteGametype type);

  void focusOnBoard();
  void focusOnWheel();
  void setAllowPlacingBets(bool allow);
  bool isAllowPlacingBets() const { return placingAllowed_; }
  void setMinBet(int64_t bet);
  int64_t getMinBet() const;
  void setButtonsVisible(bool visible);
  bool isButtonsVisible() const { return buttonsVisible_; }
  void setBottomMsgVisible(bool visible);

  void clearResults();
  void addResult(int n);
  void spin(int n, float seconds);
  int64_t computeWinnings(int n) const;
  void removeBetsExcept(int n, float seconds, bool alsoOthers);
  void placeOtherBet(int spot, int64_t amount);
  void placeMyBet(int spot, int64_t amount, bool playSound);
  int64_t getTotalPlacedBet() const;
  void updateTotalBet();
  void setTotalWinningAmount(int64_t amount, float seconds);

  // Seats, by server seat; numbers outside 0 to 4 are ignored.
  int localSeat(int seat) const;
  void sitPlayer(int seat, const std::string& name, const std::string& avatar);
  void leave(int seat);
  std::string getPlayerName(int seat) const;
  std::string getPlayerAvatar(int seat) const;
  void setChips(int seat, long long chips);
  void winnerEffect(int seat, float seconds);
  void startTimer(int seat, float seconds, float start);
  void stopTimer(int seat);
  // A time of -1 keeps the message until it is hidden.
  void playerMessage(int seat, const std::string& text, float seconds, const engine::Color3B& colour);
  void hideMessage(int seat);
  bool isSitting(int seat) const;
  bool checkFilter(int seat, TPSeatFilter filter) const;
  void setAllPlayersMessage(TPSeatFilter filter, const std::string& text, float seconds, const engine::Color3B& colour);
  void hideAllPlayersMessages(TPSeatFilter filter);
  void setFocusSeat(int seat);
  int getFocusSeat() const { return focusSeat_; }

  void reset();
  void doneClicked();

  RRWheel* getWheel() const { return wheel_; }
  RRResults* getResults() const { return results_; }
  RRBoard* getBoard() const { return board_; }
  RRBetButtons* getSelector() const { return selector_; }
  RRLabel* getTotalBetPanel() const { return totalBet_; }
  RRLabel* getTotalWinPanel() const { return totalWin_; }
  engine::MenuItemSprite* getDoneButton() const { return doneButton_; }
  engine::Label* getBottomMessage() const { return bottomMessage_; }
  engine::Node* getContainer() const { return container_; }
  engine::Sprite* getBackground() const { return background_; }
  // The seat view at a local seat (0 is the player's).
  TPSeat* getSeatView(int local) const { return seats_[static_cast<size_t>(local)]; }
  bool isNarrow() const { return narrow_; }

  std::function<bool(int64_t amount)> onChipsRequest;
  std::function<void(int spot, int64_t amount)> onBetChanged;
  std::function<void()> onBetCleared;
  std::function<void()> onBetRepeat;
  std::function<void()> onBetDone;

 private:
  bool buildBackground();
  bool buildContainer();
  bool buildPanelsAndSeats();
  void placeSelector();
  bool buildDoneButton();
  void wire();
  void placePanels();
  // The seat view of a server seat, or null for a number outside 0 to 4.
  TPSeat* seatOf(int seat) const;
  void slide(float containerX, float backgroundX);

  RouletteGametype type_ = com::quorvinlabs::ROULETTE_EUROPEAN;
  engine::Size size_;
  engine::Sprite* background_ = nullptr;
  float backgroundLeftX_ = 0;
  float backgroundRightX_ = 0;
  engine::Node* container_ = nullptr;
  RRWheel* wheel_ = nullptr;
  RRResults* results_ = nullptr;
  RRBoard* board_ = nullptr;
  RRBetButtons* selector_ = nullptr;
  RRLabel* totalBet_ = nullptr;
  RRLabel* totalWin_ = nullptr;
  engine::Vec2 totalBetHome_;
  std::array<TPSeat*, kSeats> seats_{};
  engine::MenuItemSprite* doneButton_ = nullptr;
  engine::Label* bottomMessage_ = nullptr;
  int focusSeat_ = -1;
  bool placingAllowed_ = false;
  bool buttonsVisible_ = true;
  bool narrow_ = false;
};
