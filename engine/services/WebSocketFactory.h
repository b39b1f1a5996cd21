#pragma once

#include <memory>

#include "engine/services/WebSocket.h"

namespace engine {

// Where the game gets its WebSocket clients: the real network or a test's script.
class WebSocketFactory {
 public:
  virtual ~WebSocketFactory() = default;
  virtual std::unique_ptr<WebSocket> create() = 0;
};

}  // namespace engine
