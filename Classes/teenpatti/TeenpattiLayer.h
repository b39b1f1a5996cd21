#pragma once

#include <cstdint>
#include <string>

#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/RefPtr.h"
#include "lobby/MenuLayerSide.h"
#include "table/TPNetworkLayer.h"
#include "table/TPTable.h"

namespace engine {
class Menu;
class MenuItemSprite;
}  // namespace engine

class TPBottomBar;

// The Teen Patti table screen. The server runs the game; this screen turns its packets into the
// card table and the action bar, sends the player's decisions, and keeps the wallet in step: it
// debits what the player stakes and credits what the results say he won.
class TeenpattiLayer : public TPNetworkLayer {
 public:
  static constexpr int kBarZ = 1001;
  static constexpr int kMenuZ = 1009;
  static constexpr int kSideMenuZ = 1010;
  static constexpr int kTutorialZ = 1020;
  static constexpr const char* kSideshowResultsTimer = "sideshow-results";
  // Names of the screen's parts, for scripts: the table is there once the server's RESET came.
  static constexpr const char* kTableName = "teenpatti_table";
  static constexpr const char* kBarName = "teenpatti_bar";

  static TeenpattiLayer* create(const std::string& url);
  using TPNetworkLayer::init;
  bool init(const std::string& url);

  void onPacket(const com::quorvinlabs::MessagePacket& packet) override;
  // The socket's reports, followed to know whether a packet handed over reaches the server.
  void onOpen(engine::WebSocket* socket) override;
  void onClose(engine::WebSocket* socket) override;
  void onError(engine::WebSocket* socket, engine::WebSocket::ErrorCode error) override;

  void initTable(TPTableStyle style);
  void resetTable(const com::quorvinlabs::ControlPacket& control);
  void onNewRound(const com::quorvinlabs::TeenpattiPacket& round);
  void onTurn(const com::quorvinlabs::TeenpattiPacket& turn);
  void onResults(const com::quorvinlabs::TeenpattiPacket& results);
  void refreshBetSeenOptions();

  // The player's actions.
  void onSeen();
  void onPack();
  void onChaal();
  void onBetPicked(unsigned long long amount);
  void onAllIn();
  void onSideShow();
  void onShow();
  void onAccept();
  void onDecline();
  void sendChat(const std::string& text);
  void chatClicked();
  void menuClicked();

  TPTable* getTable() const { return table_; }
  TPBottomBar* getBottomBar() const { return bar_; }
  engine::MenuItemSprite* getMenuButton() const { return menuButton_; }
  engine::MenuItemSprite* getChatButton() const { return chatButton_; }
  MenuLayerSide* getSideMenu() const { return sideMenu_.get(); }
  int getMySeat() const { return mySeat_; }
  bool isSeen() const { return seen_; }
  uint64_t getStake() const { return stake_; }
  const std::string& getMyHand() const { return myHand_; }
  int getGameType() const { return gameType_; }

 private:
  // Both false when the packet must go back to the lobby.
  bool onControl(const com::quorvinlabs::ControlPacket& control);
  void onTeenpatti(const com::quorvinlabs::TeenpattiPacket& game);
  void onBetShown(const com::quorvinlabs::TeenpattiPacket& game, const char* message, float seconds);
  void onFold(int seat);
  void onSeenBy(int seat);
  void onSideshowRequest(const com::quorvinlabs::TeenpattiPacket& request);
  void onSideshowDecline(const com::quorvinlabs::TeenpattiPacket& decline);
  void onSideshowResult(const com::quorvinlabs::TeenpattiPacket& result);
  void showSideshowOutcome(int winner, int loser);
  void showLogo();
  void backToLobby(const char* why);

  bool isConnected() const { return openSocket_ != nullptr; }
  void send(com::quorvinlabs::TeenpattiPacket::Command command);
  // Takes up to `amount` from the wallet, sends what it took with the command (ALL_IN instead when
  // allInWhenEmpty and the wallet is now empty) and ends the player's turn; only when the socket
  // is open to carry it, and false, with nothing taken, otherwise.
  bool stakeAndSend(com::quorvinlabs::TeenpattiPacket::Command command, uint64_t amount,
                    bool allInWhenEmpty = false);
  void refreshMyChips();
  void endMyTurn();
  void stopMyCards();
  bool isMe(int seat) const { return mySeat_ >= 0 && seat == mySeat_; }
  bool buildButtons();

  TPTable* table_ = nullptr;
  TPBottomBar* bar_ = nullptr;
  engine::MenuItemSprite* menuButton_ = nullptr;
  engine::MenuItemSprite* chatButton_ = nullptr;
  engine::RefPtr<MenuLayerSide> sideMenu_;  // the latest the menu button made
  engine::WebSocket* openSocket_ = nullptr;
  int mySeat_ = -1;
  bool seen_ = false;
  bool sideshowAllowed_ = false;
  bool myTurn_ = false;
  uint64_t stake_ = 0;
  std::string myHand_;
  int gameType_ = 0;
};
