/*
 * Creates one BeastNetwork up front and lends it by reference to every socket that create makes,
 * so they share its thread and TLS settings.
 */
#include "engine/services/BeastWebSocketFactory.h"

#include "engine/services/BeastNetwork.h"
#include "engine/services/BeastWebSocket.h"

namespace engine {

BeastWebSocketFactory::BeastWebSocketFactory(MainThreadQueue& queue) : BeastWebSocketFactory(queue, Options{}) {}

BeastWebSocketFactory::BeastWebSocketFactory(MainThreadQueue& queue, Options options)
    : queue_(queue), network_(std::make_unique<BeastNetwork>(std::move(options))) {}

// Defined here because unique_ptr needs the complete BeastNetwork, which the header only declares.
BeastWebSocketFactory::~BeastWebSocketFactory() = default;

std::unique_ptr<WebSocket> BeastWebSocketFactory::create() {
  return std::make_unique<BeastWebSocket>(queue_, *network_);
}

}  // namespace engine
