/*
 * Serves one connection as a chain of asynchronous steps: read a request, let the handler answer,
 * write the reply, then read again or close. Pending operations hold a shared_ptr to the session,
 * which keeps it alive between steps; it gives back its limiter slot when the last one ends. A
 * WebSocket upgrade leaves the chain by moving the stream and the slot to a table session.
 */
#include "server/core/HttpSession.h"

#include "server/base/ServerLog.h"
#include "server/core/TableSocketSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace quorvin::server {

namespace beast = boost::beast;
namespace http = beast::http;

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, RequestHandler& handler, ConnectionLimiter::Slot slot)
    : stream_(std::move(socket)), handler_(handler), slot_(std::move(slot)) {
  // The error_code overloads keep a peer that has already gone from throwing here; its address is
  // then left unset.
  beast::error_code error;
  auto local = stream_.socket().local_endpoint(error);
  if (!error) {
    localHost_ = local.address().to_string();
    localPort_ = local.port();
  }
  auto peer = stream_.socket().remote_endpoint(error);
  if (!error) peerAddress_ = peer.address().to_string();
}

void HttpSession::start() {
  // Kept out of the constructor because shared_from_this needs an existing owner. dispatch starts
  // the read on the stream's executor.
  boost::asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
}

void HttpSession::read() {
  // A parser serves one message, so each request gets a new one, while buffer_ persists because it
  // may already hold bytes of the next request.
  parser_.emplace();
  parser_->body_limit(kMaxBodyBytes);
  parser_->header_limit(kMaxHeaderBytes);
  // Nothing sets this deadline anew before the next read or drain, so it also bounds the write of
  // the reply.
  stream_.expires_after(kIdleTimeout);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, size_t) { self->onRead(error); });
}

void HttpSession::onRead(beast::error_code error) {
  // The client left or went idle, or the read was cancelled, so no answer is sent. error is reused
  // for the result of the shutdown, which is ignored.
  if (error == http::error::end_of_stream || error == beast::error::timeout ||
      error == boost::asio::error::connection_reset || error == boost::asio::error::operation_aborted) {
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
    return;
  }
  if (error == http::error::body_limit) return sendError(http::status::payload_too_large, "body too large");
  if (error == http::error::header_limit) {
    return sendError(http::status::request_header_fields_too_large, "headers too large");
  }
  if (error) return sendError(http::status::bad_request, "malformed request");
  if (beast::websocket::is_upgrade(parser_->get())) {
    if (auto* tables = handler_.tables()) {
      // The slot moves along, so the connection stays counted; this session starts nothing more.
      return TableSocketSession::start(std::move(stream_), parser_->release(), *tables, std::move(slot_));
    }
    return sendError(http::status::not_found, "no table servers here");
  }
  respond(parser_->get());
}

void HttpSession::respond(const http::request<http::string_body>& request) {
  auto started = std::chrono::steady_clock::now();
  std::string_view target(request.target().data(), request.target().size());
  size_t question = target.find('?');
  RequestInfo info;
  info.method = request.method();
  // The views point into the request held by parser_, which lasts until the next read() replaces
  // it. "/a?b=1" splits into "/a" and "b=1"; without a "?", substr takes the whole target.
  info.path = target.substr(0, question);
  info.query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  info.body = request.body();
  info.localHost = localHost_;
  info.localPort = localPort_;
  info.peerAddress = peerAddress_;
  Reply reply = handler_.handle(info);

  std::string method(request.method_string());
  // Outside bytes go into the log line only as printable text.
  std::string path(info.path.substr(0, 200));
  for (char& c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  }
  // Called before the write starts, so the time covers the handler and the opening of a file, and
  // bytes is the size of the body prepared, not of what arrived.
  auto finishLog = [&](unsigned status, uint64_t bytes) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // The path only: queries and bodies carry tokens, secrets and push tokens.
    serverLog("%s %s %u %llu %.2fms", method.c_str(), path.c_str(), status, static_cast<unsigned long long>(bytes), ms);
  };

  if (!reply.filePath.empty()) {
    http::file_body::value_type file;
    beast::error_code error;
    // Opened before any header is sent, so a file that cannot be opened still becomes a 404 below.
    file.open(reply.filePath.c_str(), beast::file_mode::scan, error);
    if (!error) {
      auto response =
          std::make_shared<http::response<http::file_body>>(std::piecewise_construct, std::make_tuple(std::move(file)),
                                                            std::make_tuple(http::status::ok, request.version()));
      response->set(http::field::content_type, reply.contentType);
      response->keep_alive(request.keep_alive());
      response->prepare_payload();
      finishLog(200, response->body().size());
      return send(std::move(response));
    }
    reply = Reply::notFound("no such pack");
  }
  auto response = std::make_shared<http::response<http::string_body>>(reply.status, request.version());
  response->set(http::field::content_type, reply.contentType);
  response->keep_alive(request.keep_alive());
  response->body() = std::move(reply.body);
  response->prepare_payload();
  finishLog(static_cast<unsigned>(reply.status), response->body().size());
  send(std::move(response));
}

void HttpSession::sendError(http::status status, std::string reason) {
  serverLog("rejected request: %s", reason.c_str());
  // 11 means HTTP/1.1, given outright because a request that failed to parse may have no usable
  // version. The connection is not kept, as the start of a next request cannot be relied on.
  auto response = std::make_shared<http::response<http::string_body>>(status, 11);
  response->set(http::field::content_type, "text/plain; charset=utf-8");
  response->keep_alive(false);
  response->body() = std::move(reason);
  response->prepare_payload();
  send(std::move(response));
}

// After a final answer, what the client still sends is read and dropped until it closes, so that
// closing does not reset the connection before the client has read the answer. The deadline set
// before the first drain holds for all of them.
void HttpSession::drain() {
  // Ends when a read fails, at the client's close or at the deadline; the session's last reference
  // then goes.
  stream_.async_read_some(boost::asio::buffer(discard_), [self = shared_from_this()](beast::error_code error, size_t) {
    if (!error) self->drain();
  });
}

template <typename Response>
void HttpSession::send(std::shared_ptr<Response> response) {
  bool keepAlive = response->keep_alive();
  // async_write keeps just a reference to the message, so the completion handler captures response
  // to hold it until the write ends.
  http::async_write(stream_, *response,
                    [self = shared_from_this(), response, keepAlive](beast::error_code error, size_t) {
                      if (error) return;
                      if (!keepAlive) {
                        self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
                        self->stream_.expires_after(kDrainTimeout);
                        self->drain();
                        return;
                      }
                      self->read();
                    });
}

}  // namespace quorvin::server
