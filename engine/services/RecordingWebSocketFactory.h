#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/services/RecordingWebSocket.h"
#include "engine/services/WebSocketFactory.h"

namespace engine {

// Makes RecordingWebSockets and keeps track of the ones still alive, so that a test can play the
// server for them and see which ones the code under test destroyed. Outlives its sockets.
class RecordingWebSocketFactory : public WebSocketFactory {
 public:
  explicit RecordingWebSocketFactory(MainThreadQueue& queue) : queue_(queue) {}

  std::unique_ptr<WebSocket> create() override;

  // Live sockets, oldest first.
  const std::vector<RecordingWebSocket*>& sockets() const { return live_; }
  RecordingWebSocket* latest() const { return live_.empty() ? nullptr : live_.back(); }
  size_t createdCount() const { return created_; }

 private:
  MainThreadQueue& queue_;
  std::vector<RecordingWebSocket*> live_;
  size_t created_ = 0;
};

}  // namespace engine
