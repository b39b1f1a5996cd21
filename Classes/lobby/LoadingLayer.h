#pragma once

#include <memory>
#include <string>

#include "com/quorvinlabs/lobby2.pb.h"
#include "core/QuorvinAssets.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "ui/QVSnackbarConfig.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Sprite;
}  // namespace engine

// The screen between a lobby card and its game: installs the game's asset pack, loads its sheets,
// shows its rules panel while it waits, asks the API host for a table for the multiplayer games and
// replaces itself with the game screen. Every failure goes back to the lobby with a message.
class LoadingLayer : public engine::Layer {
 public:
  using CardAction = com::quorvinlabs::LobbyPacket2_CardAction;

  static constexpr int kClientVersion = 10;
  static constexpr size_t kMaxTableAnswerBytes = 16 * 1024;
  static constexpr float kContinueDelay = 1;

  static LoadingLayer* create(const CardAction& action);

  using engine::Layer::init;
  bool init(const CardAction& action);
  ~LoadingLayer() override;

  void loadAssets();
  std::string encodedArgs() const;
  void serverReturned(const std::string& address);
  void launchGame();
  void launchLobby();

  const CardAction& getAction() const { return action_; }
  const std::string& getTableAddress() const { return tableAddress_; }
  bool isPackReady() const { return packReady_; }
  QuorvinAssets& assets() { return *assets_; }
  // The slot machine a SLOTS card names with its argument "type" (the last one), else "classic".
  std::string machine() const;
  engine::Node* getRulesPanel() const { return rulesPanel_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  void packFinished(int code);
  void findTable();
  void showSnackbar(const std::string& text);
  // The game's how-to-play panel, or null for a game without one (or whose panel is not built yet).
  engine::Node* makeRulesPanel() const;
  // The game screen, or null when it cannot be made (or is not built yet).
  engine::Node* makeGameScreen() const;

  CardAction action_;
  std::unique_ptr<QuorvinAssets> assets_;
  std::string tableAddress_;
  bool packReady_ = false;
  QVSnackbarConfig snackbarStyle_;
  engine::RefPtr<engine::Node> rulesPanel_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> continueListener_;
};
