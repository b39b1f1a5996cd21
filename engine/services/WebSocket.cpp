/*
 * Drives a socket's state and tells its delegate about it, leaving the transport to connect,
 * transmit and shutdown. Transport events enter through Reporter, which posts them to the queue,
 * where the handle methods check the state and call the delegate. closeReported_ makes sure the
 * end of a connection is reported once. A delegate may destroy the socket inside any callback,
 * which notify() detects.
 */
#include "engine/services/WebSocket.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/services/WebSocketUrl.h"

namespace engine {

WebSocket::WebSocket(MainThreadQueue& queue) : queue_(queue), alive_(std::make_shared<WebSocket*>(this)) {}

WebSocket::~WebSocket() {
  // Tells a notify() still on the stack that its socket is gone.
  if (destroyed_) *destroyed_ = true;
}

void WebSocket::Reporter::post(std::function<void(WebSocket&)> event) const {
  queue_->post([socket = socket_, event = std::move(event)] {
    // An event that runs after the socket was destroyed fails to lock and is dropped.
    if (const auto alive = socket.lock()) event(**alive);
  });
}

void WebSocket::Reporter::open() const {
  post([](WebSocket& socket) { socket.handleOpen(); });
}

void WebSocket::Reporter::message(std::string bytes, bool isBinary) const {
  post([bytes = std::move(bytes), isBinary](WebSocket& socket) { socket.handleMessage(bytes, isBinary); });
}

void WebSocket::Reporter::error(ErrorCode code) const {
  post([code](WebSocket& socket) { socket.handleError(code); });
}

void WebSocket::Reporter::closedByPeer() const {
  post([](WebSocket& socket) { socket.handleClosedByPeer(); });
}

bool WebSocket::init(Delegate& delegate, const std::string& url) {
  delegate_ = &delegate;
  state_ = State::Connecting;
  const auto parsed = WebSocketUrl::parse(url);
  if (!parsed) {
    log(LogLevel::Error, "WebSocket: unusable address");
    // The error is queued, so the delegate hears of it after init has returned false, not during
    // the call.
    reporter().error(ErrorCode::ConnectionFailure);
    return false;
  }
  connect(*parsed);
  return true;
}

bool WebSocket::send(const std::string& bytes) {
  // True means only that the bytes were passed to transmit, not that they arrived.
  if (state_ != State::Open) return false;
  transmit(bytes);
  return true;
}

bool WebSocket::send(const void* bytes, size_t length) {
  return send(std::string(static_cast<const char*>(bytes), length));
}

void WebSocket::close() {
  // Does nothing before init or once the end has been reported. Otherwise onClose runs inside this
  // call.
  if (closeReported_ || !delegate_) return;
  state_ = State::Closing;
  finishClose();
}

// Returns false if the call destroyed the socket; the caller must then touch no member. The flag
// lives on the stack, as does the pointer to the outer one, so both outlive the object. Calls
// nest: if onMessage calls close() and onClose deletes the socket, the inner notify sets the outer
// flag too, and both levels stop.
bool WebSocket::notify(const std::function<void()>& call) {
  bool destroyed = false;
  bool* const outer = destroyed_;
  destroyed_ = &destroyed;
  call();
  if (destroyed) {
    if (outer) *outer = true;
    return false;
  }
  destroyed_ = outer;
  return true;
}

void WebSocket::finishClose() {
  // Set before anything else, so a close() from inside onClose returns at once.
  closeReported_ = true;
  shutdown();
  state_ = State::Closed;
  notify([this] { delegate_->onClose(this); });
}

void WebSocket::handleOpen() {
  if (state_ != State::Connecting || closeReported_) return;
  state_ = State::Open;
  notify([this] { delegate_->onOpen(this); });
}

void WebSocket::handleMessage(const std::string& bytes, bool isBinary) {
  if (state_ != State::Open) return;
  // Refers to the bytes of the queued event without owning them, so a delegate that keeps the
  // message must copy it.
  const Data data{bytes.data(), bytes.size(), isBinary};
  notify([this, &data] { delegate_->onMessage(this, data); });
}

void WebSocket::handleError(ErrorCode code) {
  if (closeReported_) return;
  // A failed connect gives onError alone, with no onClose after it.
  if (state_ == State::Connecting) {
    // The failed connect is the close report; the delegate still sees the connecting state.
    closeReported_ = true;
    shutdown();
    if (!notify([this, code] { delegate_->onError(this, code); })) return;
    state_ = State::Closed;
    return;
  }
  state_ = State::Closing;
  if (!notify([this, code] { delegate_->onError(this, code); })) return;
  // The delegate may have called close() within onError, in which case onClose has already been
  // sent.
  if (!closeReported_) finishClose();
}

void WebSocket::handleClosedByPeer() {
  if (closeReported_) return;
  state_ = State::Closing;
  finishClose();
}

}  // namespace engine
