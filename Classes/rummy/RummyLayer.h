/*
 * Declares the Rummy screen as a network layer whose packet handlers take control and Rummy
 * messages by separate types, while its click and selection handlers are the player's side. Both
 * sides share the seat, game type, pile and turn flags kept as private fields. These begin at
 * values meaning no seat, a points game and no draw allowed. The small inline checks turn seat and
 * game type into yes-or-no answers for the handlers.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "lobby/MenuLayerSide.h"
#include "com/quorvinlabs/messages.pb.h"
#include "table/TPNetworkLayer.h"
#include "ui/QVSnackbarConfig.h"

namespace engine {
// Forward declarations are enough here because these types appear only as pointers. Code that
// calls through the pointers must include their full headers.
class EventListenerCustom;
class Menu;
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace engine
class RummyBottomBar;
class RummyResultLayer;
class TPTable;
// The fixed underlying type lets initTable take the style by value with its enumerators unknown;
// it must match the type in the enum's definition.
enum class TPTableStyle : int;

// The multiplayer 13-card Rummy screen, points and pool tables. The table server deals, decides
// the turns, judges declarations and counts points and coins; the screen shows its game on the card
// table, sends the player's draws, discards, drops and declarations, and keeps the wallet in step
// with the coins the server reports.
class RummyLayer : public TPNetworkLayer {
 public:
  // Lies outside the range validSeat accepts, so it can never be confused with a seat at the
  // table.
  static constexpr int kNoSeat = -1;
  static constexpr const char* kShowDiscardTimer = "show-discard";
  static constexpr const char* kDropCardTimer = "drop-card";
  static constexpr const char* kShowWaitTimer = "show-wait";

  static RummyLayer* create(const std::string& url);
  using TPNetworkLayer::init;
  // On its own this overload would hide the base class's init functions; the using line above
  // keeps them callable on a RummyLayer.
  bool init(const std::string& url);

  void initTable(TPTableStyle style);
  void resetTable(const com::quorvinlabs::ControlPacket& control);
  void onPacket(const com::quorvinlabs::MessagePacket& packet) override;
  void onNewRound(const com::quorvinlabs::RummyPacket& packet);
  void onTurn(const com::quorvinlabs::RummyPacket& packet);
  void onDeclare(const com::quorvinlabs::RummyPacket& packet);
  void onShow(const com::quorvinlabs::RummyPacket& packet);

  void onDeckClicked();
  void onDiscardClicked();
  void onDiscard();
  void onFinish();
  void onDrop();
  void onDeclareClicked();
  void onCardsSelected(int seat, int count);
  void updateDiscard();

  void menuClicked();
  void sendChat(const std::string& text);
  void onLeave() override;

  void onEnter() override;
  void onExit() override;

  // What the screen holds, for tests.
  TPTable* getTable() const { return table_; }
  RummyBottomBar* getBottomBar() const { return bar_; }
  RummyResultLayer* getResults() const { return results_; }
  int getMySeat() const { return mySeat_; }
  com::quorvinlabs::RummyGameType getGameType() const { return gameType_; }
  int getPointValue() const { return pointValue_; }
  int getPoolLimit() const { return poolLimit_; }
  // Returned by reference, so a caller that needs the value to outlast a later change must copy
  // it.
  const std::string& getDeckCard() const { return deckCard_; }
  const std::vector<std::string>& getDiscardPile() const { return pile_; }
  bool mayDraw() const { return mayDraw_; }
  bool hasDrawn() const { return hasDrawn_; }
  bool isDeclaring() const { return declaring_; }
  bool isEveryoneDeclaring() const { return everyoneDeclaring_; }
  engine::Sprite* getDeckHint() const { return deckHint_; }
  engine::Sprite* getDiscardHint() const { return discardHint_; }
  engine::MenuItemSprite* getMenuButton() const { return menuButton_; }
  MenuLayerSide* getSideMenu() const { return sideMenu_.get(); }

 private:
  void onControl(const com::quorvinlabs::ControlPacket& control);
  void onRummy(const com::quorvinlabs::RummyPacket& packet);
  void seatPlayer(const com::quorvinlabs::ControlPacket& control, bool sittingOut);
  void onOtherDiscard(const com::quorvinlabs::RummyPacket& packet);
  void onPlayerOut(const com::quorvinlabs::RummyPacket& packet, const char* message, const char* result);
  void onResult(const com::quorvinlabs::RummyPacket& packet);
  void onFinalResult(const com::quorvinlabs::RummyPacket& packet);

  // Counts every game type other than RUMMY_POINTS as pool, so a type added to the enum becomes a
  // pool game unless this test changes.
  bool isPool() const { return gameType_ != com::quorvinlabs::RUMMY_POINTS; }
  // The first test matters when nobody is seated: with mySeat_ and seat both -1, equality alone
  // would answer true.
  bool isMine(int seat) const { return mySeat_ != kNoSeat && seat == mySeat_; }
  // Accepts 0 to 4 and rejects -1 and 5. It checks the range only, not whether anyone sits there.
  static bool validSeat(int seat) { return seat >= 0 && seat < 5; }
  void sendRummy(com::quorvinlabs::RummyPacket::Command command, const std::string& discard = "",
                 const std::string& hand = "");
  void showHints(bool visible);
  void loseCoins(int64_t coins);
  void showResults();
  void snackbar(const std::string& text, float seconds);
  std::string playerName(int seat) const;

  // These raw pointers hold no reference, so something else must keep the objects alive while they
  // are used.
  TPTable* table_ = nullptr;
  RummyBottomBar* bar_ = nullptr;
  RummyResultLayer* results_ = nullptr;
  // Until a seat is assigned, isMine answers false for every seat.
  int mySeat_ = kNoSeat;
  com::quorvinlabs::RummyGameType gameType_ = com::quorvinlabs::RUMMY_POINTS;
  int pointValue_ = 0;
  int poolLimit_ = 101;
  std::string deckCard_;
  std::vector<std::string> pile_;
  bool mayDraw_ = false;
  bool hasDrawn_ = false;
  bool declaring_ = false;
  bool everyoneDeclaring_ = false;
  engine::Sprite* deckHint_ = nullptr;
  engine::Sprite* discardHint_ = nullptr;
  engine::MenuItemSprite* menuButton_ = nullptr;
  engine::RefPtr<MenuLayerSide> sideMenu_;  // the latest the menu button made
  QVSnackbarConfig snackbar_;
  engine::EventListenerCustom* moneyListener_ = nullptr;
};
