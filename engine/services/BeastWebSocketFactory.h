#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/WebSocketFactory.h"

namespace engine {

class BeastNetwork;
class MainThreadQueue;

// Makes WebSocket clients on Boost.Beast (ws and wss, certificates and host names checked), all
// served by one network thread of the factory's own. The factory outlives the sockets it makes,
// and the queue outlives the factory.
class BeastWebSocketFactory : public WebSocketFactory {
 public:
  struct Options {
    std::chrono::milliseconds connectTimeout{10'000};  // connect and opening handshake; also the closing handshake
    size_t maxMessageBytes = 1024 * 1024;              // a larger incoming message fails the connection
    std::string caFile;                                // extra trust anchors (PEM); empty uses the system's
  };

  explicit BeastWebSocketFactory(MainThreadQueue& queue);
  BeastWebSocketFactory(MainThreadQueue& queue, Options options);
  ~BeastWebSocketFactory() override;

  std::unique_ptr<WebSocket> create() override;

 private:
  MainThreadQueue& queue_;
  std::unique_ptr<BeastNetwork> network_;
};

}  // namespace engine
