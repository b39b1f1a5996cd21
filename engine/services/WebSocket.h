#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class MainThreadQueue;
struct WebSocketUrl;

// A WebSocket client connection. Every notification reaches the delegate on the main thread:
// Open once connected, Message for every payload (an empty one included), and exactly one close
// report per socket:
// - close() reports Close before it returns, whatever the state;
// - an Error while connecting is the close report (the state reads Connecting during it, and no
//   Close follows);
// - an Error in any other state is followed by Close, unless the delegate closed or destroyed
//   the socket inside onError;
// - a close from the server's side reports Close.
// The delegate may destroy the socket inside any notification. Sending works only while open.
class WebSocket {
 public:
  enum class State { Connecting, Open, Closing, Closed };
  enum class ErrorCode { Timeout, ConnectionFailure, MessageTooBig, Unknown };
  struct Data {
    const char* bytes;
    size_t len;
    bool isBinary;
  };
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void onOpen(WebSocket* socket) = 0;
    virtual void onMessage(WebSocket* socket, const Data& data) = 0;
    virtual void onClose(WebSocket* socket) = 0;
    virtual void onError(WebSocket* socket, ErrorCode error) = 0;
  };
  // Hands what happens on the network to the main thread; safe to copy and use from any thread,
  // and harmless once the socket is gone. Only a socket makes one, for its implementation.
  class Reporter {
   public:
    void open() const;
    void message(std::string bytes, bool isBinary) const;
    void error(ErrorCode code) const;
    void closedByPeer() const;

   private:
    friend class WebSocket;
    Reporter(MainThreadQueue& queue, std::weak_ptr<WebSocket*> socket) : queue_(&queue), socket_(std::move(socket)) {}
    void post(std::function<void(WebSocket&)> event) const;

    MainThreadQueue* queue_;
    std::weak_ptr<WebSocket*> socket_;
  };

  virtual ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Starts connecting. An unusable address returns false and is reported as an Error later, as a
  // failed connection would be. Call once.
  bool init(Delegate& delegate, const std::string& url);
  // One binary message. False, and nothing sent, unless the socket is open.
  bool send(const std::string& bytes);
  bool send(const void* bytes, size_t length);
  void close();
  State getReadyState() const { return state_; }

 protected:
  explicit WebSocket(MainThreadQueue& queue);

  Reporter reporter() const { return Reporter(queue_, alive_); }

  // What an implementation does on the network. connect() starts; transmit() sends one binary
  // message; shutdown() ends the connection (with a close handshake where one can be made) and
  // must report nothing more.
  virtual void connect(const WebSocketUrl& url) = 0;
  virtual void transmit(std::string bytes) = 0;
  virtual void shutdown() = 0;

 private:
  void handleOpen();
  void handleMessage(const std::string& bytes, bool isBinary);
  void handleError(ErrorCode code);
  void handleClosedByPeer();
  void finishClose();
  // Runs a delegate call; false when the socket was destroyed inside it.
  bool notify(const std::function<void()>& call);

  MainThreadQueue& queue_;
  const std::shared_ptr<WebSocket*> alive_;
  Delegate* delegate_ = nullptr;
  State state_ = State::Connecting;
  bool closeReported_ = false;
  bool* destroyed_ = nullptr;
};

}  // namespace engine
