#pragma once

#include "com/quorvinlabs/messages.pb.h"

// As in tests/support/TableHarness.h: GCC 12 warns inside Beast's parser where nothing is wrong.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#pragma GCC diagnostic pop

#include <deque>
#include <functional>
#include <string>

namespace quorvin::load {

using com::quorvinlabs::MessagePacket;

// One player's WebSocket to a table. The TCP connection leaves from a loopback address of its own
// choosing (the whole 127/8 is loopback), so that a thousand players do not all count against the
// server's limit of connections per address. Everything after open() runs on the connection's
// strand, which the player shares for its timers.
class TableConnection {
 public:
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
  using PacketHandler = std::function<void(const MessagePacket&)>;
  using ClosedHandler = std::function<void(const std::string& why)>;

  TableConnection(boost::asio::io_context& io, boost::asio::ip::address source);

  // Blocking, from any thread before start(): TCP from the source address, then the handshake.
  // Empty when accepted, else what failed.
  std::string open(const std::string& url);
  // The read loop: every packet to `onPacket`, then `onClosed` once, all on the strand.
  void start(PacketHandler onPacket, ClosedHandler onClosed);
  // On the strand: queued behind the writes before it.
  void send(const MessagePacket& packet);
  // On the strand: the close handshake after the queued writes.
  void close();

  Strand& strand() { return strand_; }

 private:
  void read();
  void writeNext();

  Strand strand_;
  boost::asio::ip::address source_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> outgoing_;
  bool closing_ = false;
  PacketHandler onPacket_;
  ClosedHandler onClosed_;
};

}  // namespace quorvin::load
