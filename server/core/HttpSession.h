#pragma once

#include "server/api/RequestHandler.h"
#include "server/core/ConnectionLimiter.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace quorvin::server {

// One HTTP/1.1 connection: reads a request (bounded in size and time), hands it to the handler,
// writes the reply and keeps the connection for the next one while the client wants it.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  static constexpr size_t kMaxBodyBytes = 64 * 1024;
  static constexpr size_t kMaxHeaderBytes = 8 * 1024;
  static constexpr std::chrono::seconds kIdleTimeout{30};
  // The whole time a closing connection is given to read the answer, however it trickles bytes.
  static constexpr std::chrono::seconds kDrainTimeout{5};

  HttpSession(boost::asio::ip::tcp::socket socket, RequestHandler& handler, ConnectionLimiter::Slot slot);
  void start();

 private:
  void read();
  void onRead(boost::beast::error_code error);
  void respond(const boost::beast::http::request<boost::beast::http::string_body>& request);
  void sendError(boost::beast::http::status status, std::string reason);
  template <typename Response>
  void send(std::shared_ptr<Response> response);
  void drain();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  RequestHandler& handler_;
  std::string localHost_;
  uint16_t localPort_ = 0;
  std::string peerAddress_;
  std::array<char, 4096> discard_{};
  ConnectionLimiter::Slot slot_;
};

}  // namespace quorvin::server
