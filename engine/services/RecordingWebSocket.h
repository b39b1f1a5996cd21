#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/services/WebSocket.h"

namespace engine {

// The WebSocket client for tests, with the real client's close contract. The test plays the
// server: what it scripts arrives through the main-thread queue, as network events would.
class RecordingWebSocket : public WebSocket {
 public:
  RecordingWebSocket(MainThreadQueue& queue, std::function<void(RecordingWebSocket*)> onDestroyed);
  ~RecordingWebSocket() override;

  const std::string& url() const { return url_; }
  // Binary messages the client sent, in order.
  const std::vector<std::string>& sent() const { return sent_; }
  // The client ended the connection (close(), a failure, or a close from the peer).
  bool isShutDown() const { return shutDown_; }

  void acceptConnection() { reporter().open(); }
  void receive(std::string bytes, bool isBinary = true) { reporter().message(std::move(bytes), isBinary); }
  void failWith(ErrorCode code) { reporter().error(code); }
  void closeFromPeer() { reporter().closedByPeer(); }

 protected:
  void connect(const WebSocketUrl& url) override;
  void transmit(std::string bytes) override { sent_.push_back(std::move(bytes)); }
  void shutdown() override { shutDown_ = true; }

 private:
  std::function<void(RecordingWebSocket*)> onDestroyed_;
  std::string url_;
  std::vector<std::string> sent_;
  bool shutDown_ = false;
};

}  // namespace engine
