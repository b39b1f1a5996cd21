#pragma once

#include <memory>
#include <string>

#include "engine/services/WebSocket.h"

namespace engine {

class BeastNetwork;

// A WebSocket client on Boost.Beast; made by BeastWebSocketFactory. The connection itself lives on
// the network thread and may finish its closing handshake after this object is gone.
class BeastWebSocket : public WebSocket {
 public:
  class Session;

  BeastWebSocket(MainThreadQueue& queue, BeastNetwork& network);
  ~BeastWebSocket() override;

 protected:
  void connect(const WebSocketUrl& url) override;
  void transmit(std::string bytes) override;
  void shutdown() override;

 private:
  BeastNetwork& network_;
  std::shared_ptr<Session> session_;
};

}  // namespace engine
