/*
 * Records the address it is asked to connect to and tells its creator when it is destroyed.
 */
#include "engine/services/RecordingWebSocket.h"

#include "engine/services/WebSocketUrl.h"

namespace engine {

RecordingWebSocket::RecordingWebSocket(MainThreadQueue& queue, std::function<void(RecordingWebSocket*)> onDestroyed)
    : WebSocket(queue), onDestroyed_(std::move(onDestroyed)) {}

RecordingWebSocket::~RecordingWebSocket() {
  // Called during destruction, so the receiver must not keep the pointer.
  if (onDestroyed_) onDestroyed_(this);
}

void RecordingWebSocket::connect(const WebSocketUrl& url) {
  url_ = (url.secure ? "wss://" : "ws://") + url.hostHeader() + url.target;
}

}  // namespace engine
