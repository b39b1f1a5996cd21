#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "com/quorvinlabs/messages.pb.h"
#include "table/TPNetworkLayer.h"
#include "ui/QVSnackbarConfig.h"

class RRTable;

// The multiplayer roulette screen. The server decides the spin, the timing and the other players;
// the screen runs the betting on its table, keeps the wallet in step with the chips on the board
// (charged the moment a chip lands, credited when it leaves or when the server's results pay),
// and sends the player's bets every 2 s.
class RouletteLayer : public TPNetworkLayer {
 public:
  static constexpr float kSendInterval = 2;
  static constexpr const char* kSendTimer = "send-bets";
  static constexpr const char* kLastCallTimer = "last-call";
  static constexpr const char* kNoMoreBetsTimer = "no-more-bets";

  static RouletteLayer* create(const std::string& url);
  using TPNetworkLayer::init;
  bool init(const std::string& url);

  void setup(const com::quorvinlabs::RouletteGametype& type);
  void onPacket(const com::quorvinlabs::MessagePacket& packet) override;
  void onNewRound(const com::quorvinlabs::RoulettePacket& packet);
  void sendBets(float dt);
  void onBetChanged(int spot, int64_t amount);
  void onBetCleared();
  void onBetRepeat();
  void onBetDone();
  // The side menu's BACK TO LOBBY.
  void backToLobby();

  void onExit() override;

  RRTable* getTable() const { return table_; }
  int getMySeat() const { return mySeat_; }
  int getWinningNumber() const { return winningNumber_; }
  int64_t getChipsOnTable() const { return chipsOnTable_; }
  const std::map<int, uint64_t>& getLastBets() const { return lastBets_; }
  const com::quorvinlabs::MessagePacket& getPendingBets() const { return pendingBets_; }
  engine::Node* getMenuButton() const { return menuButton_; }

 private:
  bool chipsRequest(int64_t amount);
  void onControl(const com::quorvinlabs::ControlPacket& control);
  void onRoulette(const com::quorvinlabs::RoulettePacket& roulette);
  void onSpin(const com::quorvinlabs::RoulettePacket& packet);
  void onBettingClosed();
  void onResults(const com::quorvinlabs::RoulettePacket& packet);
  void onRoundOver();
  void closeBetting();
  void updateRepeatAndClear();
  void sendCommand(com::quorvinlabs::RoulettePacket::Command command);
  void snackbar(const std::string& text, float seconds);
  void openMenu();
  void endHeldTouch();
  static void buyChips();

  RRTable* table_ = nullptr;
  com::quorvinlabs::RouletteGametype variant_ = com::quorvinlabs::ROULETTE_EUROPEAN;
  int mySeat_ = -1;
  int winningNumber_ = -1;
  int64_t chipsOnTable_ = 0;
  std::map<int, uint64_t> lastBets_;
  com::quorvinlabs::MessagePacket pendingBets_;
  com::quorvinlabs::MessagePacket reply_;
  QVSnackbarConfig snackbarConfig_;
  engine::Node* menuButton_ = nullptr;
};
