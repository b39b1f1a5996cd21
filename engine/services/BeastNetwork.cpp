/*
 * Sets up certificate checking before starting the network thread, which the work guard keeps
 * running while no socket has anything to do.
 */
#include "engine/services/BeastNetwork.h"

#include "engine/base/Log.h"

namespace engine {

BeastNetwork::BeastNetwork(BeastWebSocketFactory::Options options) : options_(std::move(options)) {
  boost::system::error_code error;
  tls_.set_verify_mode(boost::asio::ssl::verify_peer, error);
  tls_.set_default_verify_paths(error);
  if (error) log(LogLevel::Warning, "WebSocket: no system trust anchors: %s", error.message().c_str());
  if (!options_.caFile.empty() && tls_.load_verify_file(options_.caFile, error))
    log(LogLevel::Error, "WebSocket: cannot load %s: %s", options_.caFile.c_str(), error.message().c_str());
  thread_ = std::thread([this] { io_.run(); });
}

// The join comes before the members go, so no handler is running when io_ and the TLS settings are
// destroyed.
BeastNetwork::~BeastNetwork() {
  work_.reset();
  io_.stop();
  thread_.join();
}

}  // namespace engine
