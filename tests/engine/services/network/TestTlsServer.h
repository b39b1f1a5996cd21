#pragma once

#include <memory>
#include <string>

// A TLS peer on an ephemeral loopback port with a fresh self-signed certificate for the names
// given (for example "IP:127.0.0.1" or "DNS:localhost"). It answers every HTTPS request with
// 200 "secure", or, as a WebSocket server, accepts the upgrade and holds the connection.
class TestTlsServer {
 public:
  enum class Protocol { Https, Wss };

  TestTlsServer(Protocol protocol, const std::string& subjectAltNames, const std::string& certificateFile);
  ~TestTlsServer();

  unsigned short port() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
