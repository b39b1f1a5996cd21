#pragma once

// Internal to the services: included only by the Beast-based WebSocket sources.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <thread>

#include "engine/services/BeastWebSocketFactory.h"

namespace engine {

// The network thread and TLS settings that the sockets of one factory share.
class BeastNetwork {
 public:
  explicit BeastNetwork(BeastWebSocketFactory::Options options);
  // Stops at once; connections still open are dropped without a closing handshake.
  ~BeastNetwork();
  BeastNetwork(const BeastNetwork&) = delete;
  BeastNetwork& operator=(const BeastNetwork&) = delete;

  boost::asio::io_context& io() { return io_; }
  boost::asio::ssl::context& tls() { return tls_; }
  const BeastWebSocketFactory::Options& options() const { return options_; }

 private:
  const BeastWebSocketFactory::Options options_;
  boost::asio::ssl::context tls_{boost::asio::ssl::context::tls_client};
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_.get_executor()};
  std::thread thread_;
};

}  // namespace engine
