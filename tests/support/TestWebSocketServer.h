#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A WebSocket peer on an ephemeral loopback port. It accepts (and records what clients send),
// or goes silent after the TCP accept, or refuses the upgrade; the test makes it send, close with
// a close frame, or drop the connection without one.
class TestWebSocketServer {
 public:
  enum class Mode { Accept, SilentAfterTcpAccept, RejectUpgrade };
  struct Message {
    std::string bytes;
    bool isBinary;
  };

  explicit TestWebSocketServer(Mode mode = Mode::Accept);
  ~TestWebSocketServer();

  std::string url(const std::string& target = "/table") const;

  // Waits (bounded) until the condition on the server's state holds.
  bool waitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  size_t openConnections() const;  // handshakes completed and not yet ended
  size_t tcpConnections() const;   // TCP connections accepted
  std::vector<Message> received() const;
  size_t receivedCount() const;
  std::vector<std::string> targets() const;  // request targets of the upgrades
  size_t cleanClosesByClient() const;        // close frames received from clients

  void sendToAll(const std::string& bytes, bool isBinary);
  void closeAll();  // a close frame from the server
  void dropAll();   // the TCP connection closed, no close frame

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
