/*
 * Runs WebSocket connections on the shared network thread. The outer object only posts work to a
 * Connection, which resolves the host, connects, does the TLS handshake for secure URLs, upgrades
 * to WebSocket and then reads in a loop, each step started by the completion of the one before.
 * Pending handlers hold a shared pointer to the Connection, so it can outlive the object that made
 * it. The step handlers check stopped_ first, so nothing is reported after an error, a close by
 * the peer or a shutdown.
 */
#include "engine/services/BeastWebSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>

#include "engine/base/Log.h"
#include "engine/services/BeastNetwork.h"
#include "engine/services/WebSocketUrl.h"

namespace engine {

// The network side of one socket; every member runs on the network thread.
class BeastWebSocket::Session {
 public:
  virtual ~Session() = default;
  virtual void start(const WebSocketUrl& url) = 0;
  virtual void send(std::string bytes) = 0;
  virtual void shutdown() = 0;
};

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A refused connection, a failed certificate check and a broken line all become ConnectionFailure;
// only timeouts and size limits have codes of their own.
WebSocket::ErrorCode classify(const beast::error_code& error) {
  if (error == beast::error::timeout) return WebSocket::ErrorCode::Timeout;
  if (error == websocket::error::message_too_big || error == websocket::error::buffer_overflow)
    return WebSocket::ErrorCode::MessageTooBig;
  return WebSocket::ErrorCode::ConnectionFailure;
}

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

template <class Stream>
class Connection final : public BeastWebSocket::Session, public std::enable_shared_from_this<Connection<Stream>> {
 public:
  // The trailing arguments go straight to the stream: the io_context for a plain one, the
  // io_context and the TLS context for a secure one.
  template <class... StreamArguments>
  Connection(BeastNetwork& network, WebSocket::Reporter reporter, StreamArguments&&... arguments)
      : network_(network),
        reporter_(std::move(reporter)),
        resolver_(network.io()),
        ws_(std::forward<StreamArguments>(arguments)...) {}

  void start(const WebSocketUrl& url) override {
    asio::post(network_.io(), [self = this->shared_from_this(), url] { self->resolve(url); });
  }

  void send(std::string bytes) override {
    asio::post(network_.io(), [self = this->shared_from_this(), bytes = std::move(bytes)]() mutable {
      if (self->stopped_) return;
      self->outbox_.push_back(std::move(bytes));
      // A size of 1 means no write was under way. Otherwise the running write's handler goes on to
      // this message in turn, since the stream allows one async_write at a time.
      if (self->outbox_.size() == 1) self->writeNext();
    });
  }

  void shutdown() override {
    asio::post(network_.io(), [self = this->shared_from_this()] { self->closeQuietly(); });
  }

 private:
  static constexpr bool kSecure = std::is_same_v<Stream, SecureStream>;

  auto self() { return this->shared_from_this(); }
  beast::tcp_stream& tcp() { return beast::get_lowest_layer(ws_); }

  void resolve(const WebSocketUrl& url) {
    if (stopped_) return;
    url_ = url;
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            [self = self()](beast::error_code error, tcp::resolver::results_type endpoints) {
                              if (self->stopped_) return;
                              if (error) return self->fail(error);
                              self->connect(endpoints);
                            });
  }

  void connect(const tcp::resolver::results_type& endpoints) {
    // One deadline covers both the TCP connect and the TLS handshake: with 10 s, a connect that
    // takes 4 s leaves 6 s for TLS. upgrade then starts a fresh limit.
    tcp().expires_after(network_.options().connectTimeout);
    tcp().async_connect(endpoints, [self = self()](beast::error_code error, const tcp::endpoint&) {
      if (self->stopped_) return;
      if (error) return self->fail(error);
      if constexpr (kSecure) {
        self->secureHandshake();
      } else {
        self->upgrade();
      }
    });
  }

  void secureHandshake() {
    auto& tls = ws_.next_layer();
    // The host name goes out in the TLS hello so that a server with several names can pick its
    // certificate; the callback below checks the certificate against the same name.
    if (!SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str()))
      return fail(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
    tls.set_verify_callback(asio::ssl::host_name_verification(url_.host));
    tls.async_handshake(asio::ssl::stream_base::client, [self = self()](beast::error_code error) {
      if (self->stopped_) return;
      if (error) return self->fail(error);
      self->upgrade();
    });
  }

  void upgrade() {
    tcp().expires_never();  // from here the WebSocket stream keeps its own time
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = network_.options().connectTimeout;
    // With no idle limit and no pings, a quiet connection is not ended from this side.
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(network_.options().maxMessageBytes);
    ws_.binary(true);
    ws_.async_handshake(url_.hostHeader(), url_.target, [self = self()](beast::error_code error) {
      if (self->stopped_) return;
      if (error) return self->fail(error);
      self->open_ = true;
      self->reporter_.open();
      self->read();
    });
  }

  void read() {
    ws_.async_read(buffer_, [self = self()](beast::error_code error, size_t) {
      if (self->stopped_) return;
      // Only a closing handshake by the peer counts as closedByPeer; a line that just breaks goes
      // to fail.
      if (error == websocket::error::closed) {
        self->stopped_ = true;
        self->reporter_.closedByPeer();
        return;
      }
      if (error) return self->fail(error);
      self->reporter_.message(beast::buffers_to_string(self->buffer_.data()), self->ws_.got_binary());
      // async_read appends to the buffer, so this message must be taken out or the next one would
      // arrive glued to it.
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }

  void writeNext() {
    // The stream reads from the string in place, so it stays at the front until the write
    // completes; appending to a deque does not move it.
    ws_.async_write(asio::buffer(outbox_.front()), [self = self()](beast::error_code error, size_t) {
      if (self->stopped_) return;
      if (error) return self->fail(error);
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) self->writeNext();
    });
  }

  void fail(const beast::error_code& error) {
    log(LogLevel::Warning, "WebSocket: %s", error.message().c_str());
    // Set before the connection is dropped, so the handlers that the drop aborts return without a
    // second report.
    stopped_ = true;
    reporter_.error(classify(error));
    dropConnection();
  }

  // Ends the connection without reporting anything: a closing handshake when open, bounded by
  // the handshake timeout, else at once.
  void closeQuietly() {
    if (stopped_) return dropConnection();
    stopped_ = true;
    resolver_.cancel();
    if (!open_) return dropConnection();
    ws_.async_close(websocket::close_code::normal, [self = self()](beast::error_code) { self->dropConnection(); });
  }

  void dropConnection() {
    // Errors are ignored because the socket may never have been connected or may be closed
    // already; close also cancels operations still pending.
    beast::error_code ignored;
    tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
    tcp().close();
  }

  BeastNetwork& network_;
  const WebSocket::Reporter reporter_;
  tcp::resolver resolver_;
  Stream ws_;
  WebSocketUrl url_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  bool open_ = false;
  bool stopped_ = false;
};

}  // namespace

BeastWebSocket::BeastWebSocket(MainThreadQueue& queue, BeastNetwork& network) : WebSocket(queue), network_(network) {}

BeastWebSocket::~BeastWebSocket() {
  if (session_) session_->shutdown();
}

void BeastWebSocket::connect(const WebSocketUrl& url) {
  if (url.secure) {
    session_ = std::make_shared<Connection<SecureStream>>(network_, reporter(), network_.io(), network_.tls());
  } else {
    session_ = std::make_shared<Connection<PlainStream>>(network_, reporter(), network_.io());
  }
  session_->start(url);
}

void BeastWebSocket::transmit(std::string bytes) {
  if (session_) session_->send(std::move(bytes));
}

void BeastWebSocket::shutdown() {
  if (session_) session_->shutdown();
  // Letting go of the session makes later transmit calls do nothing and the destructor skip its
  // own shutdown.
  session_.reset();
}

}  // namespace engine
