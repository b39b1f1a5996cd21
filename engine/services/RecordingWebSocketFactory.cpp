/*
 * The caller owns each new socket; the factory keeps a raw pointer that the socket's destructor
 * callback removes.
 */
#include "engine/services/RecordingWebSocketFactory.h"

#include <algorithm>

namespace engine {

std::unique_ptr<WebSocket> RecordingWebSocketFactory::create() {
  auto socket =
      std::make_unique<RecordingWebSocket>(queue_, [this](RecordingWebSocket* gone) { std::erase(live_, gone); });
  live_.push_back(socket.get());
  ++created_;
  return socket;
}

}  // namespace engine
