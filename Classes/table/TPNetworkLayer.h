#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/quorvinlabs/messages.pb.h"
#include "engine/scene/Layer.h"
#include "engine/services/WebSocket.h"

namespace engine {
class EventListenerCustom;
class LayerColor;
class Sprite;
}  // namespace engine

// The base of the multiplayer game screens: the one WebSocket connection to the table server.
// Every incoming message is parsed into one MessagePacket and handed to onPacket(); a game screen
// fills `packet` and calls sendPacket(). The session keeps the connection alive (a PING after 15 s
// of silence, a new connection after 30 s, five attempts before the lobby), reconnects after a
// short stay in the background, covers the screen while it has no open socket and leaves in
// order. While a socket exists the layer holds one reference on itself, so that no socket
// callback reaches a destroyed screen.
class TPNetworkLayer : public engine::Layer, public engine::WebSocket::Delegate {
 public:
  static constexpr float kCheckInterval = 0.5f;
  static constexpr float kPingAfter = 15;
  static constexpr float kReconnectAfter = 30;
  static constexpr int kMaxRetries = 3;  // retries beyond this many: back to the lobby
  static constexpr float kLeaveDelay = 2;
  static constexpr float kDefaultAutoRecover = 30;

  // Names of the screen parts, for tests and scripts.
  static constexpr const char* kOverlayName = "connection-overlay";
  static constexpr const char* kSignalName[3] = {"signal-1", "signal-2", "signal-3"};

  static TPNetworkLayer* create(const std::string& url);
  using engine::Layer::init;
  bool init(const std::string& url);
  ~TPNetworkLayer() override;

  void openWS();
  void closeWS();
  void sendPacket(const com::quorvinlabs::MessagePacket& packet);
  void sendBinaryString(const std::string& bytes);
  void leave();
  void background();
  void foreground();
  void checkConnection(float dt);
  void setAutoRecover(float seconds) { autoRecover_ = seconds; }
  void setSimulationMode(bool on) { simulation_ = on; }
  void setSignalStatusVisible(bool visible);
  void updateLatency(int milliseconds);

  const std::string& getServerUrl() const { return serverUrl_; }
  const std::string& getJoinUrl() const { return joinUrl_; }

  // The WebSocket delegate.
  void onOpen(engine::WebSocket* socket) override;
  void onMessage(engine::WebSocket* socket, const engine::WebSocket::Data& data) override;
  void onClose(engine::WebSocket* socket) override;
  void onError(engine::WebSocket* socket, engine::WebSocket::ErrorCode error) override;

  // The game screen's exit; the base returns to the lobby.
  virtual void onLeave();
  // One incoming packet (never a KICK); the base ignores it.
  virtual void onPacket(const com::quorvinlabs::MessagePacket& packet);

  void onEnter() override;
  void onExit() override;

 protected:
  // The one reusable outgoing packet: clear it, fill one sub-message, sendPacket(packet).
  com::quorvinlabs::MessagePacket packet;

 private:
  void showOverlay(bool visible);
  void scheduleWatchdog();
  // The end of a socket (its close, or its failed connect): forget it if it is the current one,
  // destroy it and give up the reference it held. May destroy this layer; call it last.
  void finishSocket(engine::WebSocket* socket);

  engine::Sprite* signal_[3] = {};
  engine::LayerColor* overlay_ = nullptr;
  engine::WebSocket* socket_ = nullptr;
  // Every socket that has not reported its end yet: the current one, and one closed by closeWS()
  // on a platform that reports the close later.
  std::vector<std::unique_ptr<engine::WebSocket>> sockets_;
  std::string joinUrl_;
  std::string serverUrl_;
  std::string sendBuffer_;
  bool leaving_ = false;
  float autoRecover_ = kDefaultAutoRecover;
  bool simulation_ = false;
  com::quorvinlabs::MessagePacket incoming_;
  bool pingSent_ = false;
  int reconnectAttempts_ = 0;
  float silence_ = 0;
  double backgroundTime_ = 0;
  engine::EventListenerCustom* foregroundListener_ = nullptr;
  engine::EventListenerCustom* backgroundListener_ = nullptr;
};
