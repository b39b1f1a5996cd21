/*
 * Carries protobuf messages over one WebSocket, connecting with blocking calls and running
 * asynchronously after that. Reading is a loop in which each completed read starts the next, until
 * an error ends it and is reported through onClosed_. Writing goes through a queue with one write
 * under way at a time, and a close waits for that queue to empty. The handlers hold a bare this,
 * so the object must outlive its pending operations.
 */
#include "bench/load/TableConnection.h"

#pragma GCC diagnostic push  // as in the header
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#pragma GCC diagnostic pop

#include <charconv>
#include <chrono>
#include <optional>

namespace quorvin::load {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

struct Address {
  std::string host;
  uint16_t port = 0;
  std::string target;
};

// "ws://HOST:PORT/target": the only form the table search hands out.
std::optional<Address> splitUrl(const std::string& url) {
  constexpr std::string_view kScheme = "ws://";
  if (url.rfind(kScheme, 0) != 0) return std::nullopt;
  const size_t slash = url.find('/', kScheme.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string authority = url.substr(kScheme.size(), slash - kScheme.size());
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  Address address{authority.substr(0, colon), 0, url.substr(slash)};
  const char* digits = authority.data() + colon + 1;
  const char* end = authority.data() + authority.size();
  if (std::from_chars(digits, end, address.port).ptr != end) return std::nullopt;
  return address;
}

}  // namespace

// The stream is built on the strand, so its completion handlers run there. Members are initialized
// in the order of their declaration, so strand_ must stay declared before ws_.
TableConnection::TableConnection(asio::io_context& io, asio::ip::address source)
    : strand_(asio::make_strand(io)), source_(source), ws_(strand_) {}

std::string TableConnection::open(const std::string& url) {
  const auto address = splitUrl(url);
  if (!address) return "not a table address: " + url;
  beast::error_code error;
  const auto host = asio::ip::make_address(address->host, error);
  if (error) return "not a numeric host: " + address->host;
  auto& socket = beast::get_lowest_layer(ws_).socket();
  // Opened by hand because the source address has to be bound between opening and connecting; port
  // 0 lets the system pick a free one. Each step runs only if those before it succeeded, so error
  // keeps the first failure.
  socket.open(tcp::v4(), error);
  if (!error) socket.bind(tcp::endpoint(source_, 0), error);
  if (!error) socket.connect(tcp::endpoint(host, address->port), error);
  // A move is often two messages at once (bets, then BET_DONE): Nagle would hold the second back
  // until the first is acknowledged, up to the peer's delayed-ACK time of 40 ms.
  if (!error) socket.set_option(tcp::no_delay(true), error);
  if (error) return "connect from " + source_.to_string() + ": " + error.message();
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
  ws_.handshake(address->host + ":" + std::to_string(address->port), address->target, error);
  if (error) return "handshake: " + error.message();
  beast::get_lowest_layer(ws_).expires_never();
  // Serialized protobuf is not valid UTF-8 in general, which a text message would have to be.
  ws_.binary(true);
  return {};
}

void TableConnection::start(PacketHandler onPacket, ClosedHandler onClosed) {
  onPacket_ = std::move(onPacket);
  onClosed_ = std::move(onClosed);
  // Posted so that the first read starts on the strand whichever thread calls; both handlers are
  // in place by then.
  asio::post(strand_, [this] { read(); });
}

void TableConnection::read() {
  ws_.async_read(buffer_, [this](beast::error_code error, size_t) {
    if (error) {
      // Once this side has begun to close, a closed or aborted read is the normal end and is
      // reported as an empty reason. Any other error passes on its message.
      const bool expected = closing_ && (error == websocket::error::closed || error == asio::error::operation_aborted);
      onClosed_(expected ? std::string() : error.message());
      return;
    }
    MessagePacket packet;
    const bool decoded = packet.ParseFromString(beast::buffers_to_string(buffer_.data()));
    // Emptied before the next read, which would otherwise append its message to this one.
    buffer_.consume(buffer_.size());
    // A message that doesn't decode is skipped and the loop goes on.
    if (decoded) onPacket_(packet);
    read();
  });
}

void TableConnection::send(const MessagePacket& packet) {
  outgoing_.push_back(packet.SerializeAsString());
  // A size of 1 means that no write was under way; otherwise the running write's handler picks
  // this message up. Beast allows only one write at a time.
  if (outgoing_.size() == 1) writeNext();
}

void TableConnection::writeNext() {
  ws_.async_write(asio::buffer(outgoing_.front()), [this](beast::error_code error, size_t) {
    // The write used this string's own memory, so it can go only now. Appending to a deque leaves
    // its existing elements in place, so send could queue more meanwhile.
    outgoing_.pop_front();
    // After a failed write the rest is dropped; the end of the connection is reported by the read
    // loop alone.
    if (error) return outgoing_.clear();
    if (!outgoing_.empty()) return writeNext();
    if (closing_) ws_.async_close(websocket::close_code::normal, [](beast::error_code) {});
  });
}

void TableConnection::close() {
  if (closing_) return;
  closing_ = true;
  // With writes still queued, the handler of the last one starts the close instead.
  if (outgoing_.empty()) ws_.async_close(websocket::close_code::normal, [](beast::error_code) {});
}

}  // namespace quorvin::load
