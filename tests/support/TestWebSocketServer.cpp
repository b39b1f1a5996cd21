/*
 * Runs a scripted WebSocket server for tests on its own network thread. Each accepted TCP
 * connection is counted, then by mode either kept untouched in silent_ or given a Session, which
 * reads the HTTP upgrade, refuses it or completes the handshake, and then records incoming
 * messages one after another. The counters and logs change through record(), under mutex_ and with
 * a wake-up for waitUntil(). Sessions, outboxes and sockets belong to the network thread, so
 * sendToAll, closeAll and dropAll post their work there.
 */
#include "tests/support/TestWebSocketServer.h"

#include <utility>  // before Boost 1.74's asio, which uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class TestWebSocketServer::Impl {
 public:
  explicit Impl(Mode mode) : mode_(mode) {
    acceptor_.open(tcp::v4());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  // Dropping the sessions and the silent sockets ends their pending operations with errors; only
  // then can run() finish and the join succeed. This happens on the network thread because that
  // thread is using the sockets.
  ~Impl() {
    asio::post(io_, [this] {
      acceptor_.close();
      for (auto& session : sessions_) session->drop();
      for (auto& socket : silent_) socket.close();
    });
    work_.reset();
    thread_.join();
  }

  class Session : public std::enable_shared_from_this<Session> {
   public:
    Session(Impl& server, tcp::socket socket) : server_(server), ws_(std::move(socket)) {}

    // The upgrade request is read as plain HTTP first, so that its target can be recorded and the
    // upgrade refused with an ordinary HTTP answer. async_accept then takes the request already
    // read. The target of a refused upgrade is recorded too.
    void start() {
      http::async_read(ws_.next_layer(), buffer_, upgrade_,
                       [self = shared_from_this()](beast::error_code error, size_t) {
                         if (error) return;
                         self->server_.record([&] { self->server_.targets_.emplace_back(self->upgrade_.target()); });
                         if (self->server_.mode_ == Mode::RejectUpgrade) return self->reject();
                         self->ws_.async_accept(self->upgrade_, [self](beast::error_code error) {
                           if (error) return;
                           // Set before the count rises: a test that sees the new
                           // openConnections() and then calls sendToAll() finds this session ready
                           // to send.
                           self->open_ = true;
                           self->server_.record([&] { ++self->server_.open_; });
                           self->read();
                         });
                       });
    }

    // Beast allows one write at a time, so messages queue in outbox_ and the front one stays there
    // until its write ends, keeping its bytes alive. A size of 1 after the push means no write was
    // running: A is written at once, while B, pushed meanwhile, makes 2 and waits for A's handler
    // to start it.
    void send(const std::string& bytes, bool isBinary) {
      if (!open_) return;
      outbox_.push_back({bytes, isBinary});
      if (outbox_.size() == 1) writeNext();
    }
    void close() {
      if (!open_) return;
      // The client answers this close frame with its own, which must not count in cleanCloses_.
      closingFromServer_ = true;
      ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }
    void drop() {
      beast::error_code ignored;
      ws_.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
      ws_.next_layer().close(ignored);
    }

   private:
    void reject() {
      auto response = std::make_shared<http::response<http::string_body>>(http::status::forbidden, 11);
      response->body() = "table full";
      response->prepare_payload();
      http::async_write(ws_.next_layer(), *response,
                        [self = shared_from_this(), response](beast::error_code, size_t) { self->drop(); });
    }
    void read() {
      ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
        if (error) {
          self->ended(error == websocket::error::closed);
          return;
        }
        Message message{beast::buffers_to_string(self->buffer_.data()), self->ws_.got_binary()};
        // Without this the next message would be appended to the one just recorded.
        self->buffer_.consume(self->buffer_.size());
        self->server_.record([&] { self->server_.received_.push_back(std::move(message)); });
        self->read();
      });
    }
    void writeNext() {
      ws_.binary(outbox_.front().isBinary);
      ws_.async_write(asio::buffer(outbox_.front().bytes),
                      [self = shared_from_this()](beast::error_code error, size_t) {
                        if (error) return;
                        self->outbox_.pop_front();
                        if (!self->outbox_.empty()) self->writeNext();
                      });
    }
    // A close frame from the client raises cleanCloses_ unless the server began the closing; a
    // dropped connection only lowers the open count.
    void ended(bool cleanly) {
      if (!open_) return;
      open_ = false;
      server_.record([&] {
        --server_.open_;
        if (cleanly && !closingFromServer_) ++server_.cleanCloses_;
      });
    }

    Impl& server_;
    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> upgrade_;
    std::deque<Message> outbox_;
    bool open_ = false;
    bool closingFromServer_ = false;
  };

  void accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      record([&] { ++tcp_; });
      if (mode_ == Mode::SilentAfterTcpAccept) {
        // Holding the socket keeps the connection open; destroying it would close it, and the
        // client would see an end instead of silence.
        silent_.push_back(std::move(socket));
      } else {
        sessions_.push_back(std::make_shared<Session>(*this, std::move(socket)));
        sessions_.back()->start();
      }
      accept();
    });
  }

  template <typename Change>
  void record(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }

  template <typename Action>
  void onEverySession(Action action) {
    // The action is copied because it may run after the caller has returned.
    asio::post(io_, [this, action] {
      for (auto& session : sessions_) action(*session);
    });
  }

  const Mode mode_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{asio::make_work_guard(io_)};
  tcp::acceptor acceptor_{io_};
  unsigned short port_ = 0;
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<tcp::socket> silent_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  size_t tcp_ = 0;
  size_t open_ = 0;
  size_t cleanCloses_ = 0;
  std::vector<Message> received_;
  std::vector<std::string> targets_;
  std::thread thread_;
};

TestWebSocketServer::TestWebSocketServer(Mode mode) : impl_(std::make_unique<Impl>(mode)) {}

TestWebSocketServer::~TestWebSocketServer() = default;

std::string TestWebSocketServer::url(const std::string& target) const {
  return "ws://127.0.0.1:" + std::to_string(impl_->port_) + target;
}

bool TestWebSocketServer::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex_);
  return impl_->changed_.wait_for(lock, limit, [&] {
    // The condition may call getters such as receivedCount(), which lock mutex_ themselves.
    // std::mutex is not recursive, so the lock is given up around the call and taken back as
    // wait_for requires.
    lock.unlock();
    const bool done = condition();
    lock.lock();
    return done;
  });
}

size_t TestWebSocketServer::openConnections() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->open_;
}

size_t TestWebSocketServer::tcpConnections() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->tcp_;
}

std::vector<TestWebSocketServer::Message> TestWebSocketServer::received() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->received_;
}

size_t TestWebSocketServer::receivedCount() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->received_.size();
}

std::vector<std::string> TestWebSocketServer::targets() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->targets_;
}

size_t TestWebSocketServer::cleanClosesByClient() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->cleanCloses_;
}

void TestWebSocketServer::sendToAll(const std::string& bytes, bool isBinary) {
  impl_->onEverySession([bytes, isBinary](Impl::Session& session) { session.send(bytes, isBinary); });
}

void TestWebSocketServer::closeAll() {
  impl_->onEverySession([](Impl::Session& session) { session.close(); });
}

void TestWebSocketServer::dropAll() {
  impl_->onEverySession([](Impl::Session& session) { session.drop(); });
}
