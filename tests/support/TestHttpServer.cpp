/*
 * Runs a scripted HTTP/1.1 server for tests on its own network thread. Each accepted connection
 * becomes a Session that reads one request and hands it to Impl::received, which records it and
 * asks the handler for a Reply; the next request is read only after an answer that keeps the
 * connection alive. Sessions, held answers and sockets belong to the network thread, so calls from
 * a test are posted to it, while the request log and the in-flight counts are shared under mutex_.
 */
#include "tests/support/TestHttpServer.h"

#include <strings.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Field names compare without regard to case, as HTTP has them; the first match wins and a missing
// field gives an empty string.
std::string TestHttpServer::Request::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

class TestHttpServer::Impl {
 public:
  // Port 0 lets the system pick a free port, which is read back once bound. The socket listens and
  // the first accept is queued before the thread starts, so a client can connect as soon as the
  // constructor returns.
  explicit Impl(Handler handler) : handler_(std::move(handler)) {
    acceptor_.open(tcp::v4());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  // The sockets are closed on the network thread, which ends the pending accept, reads and writes
  // with errors. With work_ gone too, run() has nothing left to wait for and join() returns.
  ~Impl() {
    asio::post(io_, [this] {
      acceptor_.close();
      for (auto& session : sessions_) session->close();
      sessions_.clear();
      held_.clear();
    });
    work_.reset();
    thread_.join();
  }

  class Session : public std::enable_shared_from_this<Session> {
   public:
    Session(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
    void read() {
      request_ = {};
      // A Beast parser serves one message, so each request on a kept-alive connection gets a new
      // one.
      parser_.emplace();
      parser_->body_limit(64 * 1024 * 1024);
      http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, size_t) {
        if (!error) self->server_.received(self, self->parser_->release());
      });
    }
    void respond(int status, std::string body, bool keepAlive) {
      // The completion handler holds this shared pointer too, which keeps the response alive until
      // the asynchronous write ends.
      auto response = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
      response->body() = std::move(body);
      response->keep_alive(keepAlive);
      response->prepare_payload();
      http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code error, size_t) {
        self->server_.answered();
        if (!error && response->keep_alive()) self->read();
      });
    }
    void writeRaw(std::string bytes, bool thenClose) {
      auto data = std::make_shared<std::string>(std::move(bytes));
      asio::async_write(stream_, asio::buffer(*data),
                        [self = shared_from_this(), data, thenClose](beast::error_code, size_t) {
                          self->server_.answered();
                          if (thenClose) self->close();
                        });
    }
    void close() {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      stream_.socket().close(ignored);
    }

   private:
    Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
  };

  void accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      auto session = std::make_shared<Session>(*this, std::move(socket));
      sessions_.push_back(session);
      session->read();
      accept();
    });
  }

  // Runs on the network thread and releases mutex_ before the handler, so a handler may call
  // requests(). The notification comes before the reply is chosen; a releaseHeld() that follows
  // waitForRequests() still finds the held answer, because its posted work runs after this call
  // returns.
  void received(const std::shared_ptr<Session>& session, http::request<http::string_body> message) {
    Request request{std::string(message.method_string()), std::string(message.target()), message.body(), {}};
    for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      // The request is counted before the comparison: with one still unanswered, a second raises
      // inFlight_ to 2 and the maximum to at least 2.
      maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
    }
    changed_.notify_all();
    const Reply reply = handler_(request);
    switch (reply.kind) {
      case Reply::Kind::Respond:
        session->respond(reply.status, reply.body, message.keep_alive());
        break;
      case Reply::Kind::Raw:
        session->writeRaw(reply.raw, true);
        break;
      case Reply::Kind::RawThenHang:
        session->writeRaw(reply.raw, false);
        break;
      // Nothing is written and no read follows, so the request counts as in flight for the rest of
      // the server's life.
      case Reply::Kind::Silent:
        break;
      case Reply::Kind::Hold:
        held_.push_back({session, reply, message.keep_alive()});
        break;
    }
  }

  void answered() {
    std::lock_guard lock(mutex_);
    --inFlight_;
  }

  void releaseHeld() {
    asio::post(io_, [this] {
      for (auto& held : held_) held.session->respond(held.reply.status, held.reply.body, held.keepAlive);
      held_.clear();
    });
  }

  struct Held {
    std::shared_ptr<Session> session;
    Reply reply;
    bool keepAlive;
  };

  Handler handler_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{asio::make_work_guard(io_)};
  tcp::acceptor acceptor_{io_};
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<Held> held_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Request> requests_;
  size_t inFlight_ = 0;
  size_t maxInFlight_ = 0;
  unsigned short port_ = 0;
  std::thread thread_;
};

TestHttpServer::TestHttpServer(Handler handler) : impl_(std::make_unique<Impl>(std::move(handler))) {}

TestHttpServer::~TestHttpServer() = default;

unsigned short TestHttpServer::port() const {
  return impl_->port_;
}

std::string TestHttpServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port()) + target;
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->requests_;
}

bool TestHttpServer::waitForRequests(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex_);
  return impl_->changed_.wait_for(lock, limit, [&] { return impl_->requests_.size() >= count; });
}

void TestHttpServer::releaseHeld() {
  impl_->releaseHeld();
}

size_t TestHttpServer::maxInFlight() const {
  std::lock_guard lock(impl_->mutex_);
  return impl_->maxInFlight_;
}

unsigned short TestHttpServer::closedPort() {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}
