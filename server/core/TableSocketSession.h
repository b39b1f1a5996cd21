#pragma once

#include "server/core/ConnectionLimiter.h"
#include "server/tables/Table.h"
#include "server/tables/TablePeer.h"
#include "server/tables/TableService.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>
#include <memory>
#include <string>

namespace quorvin::server {

// One player's WebSocket at a table, upgraded from an HTTP request on the same port. Each message
// in is one MessagePacket for the table (binary or text, at most kMaxMessageBytes); each packet out
// is one binary message. The connection's own work runs on its strand, the table's on the table's.
class TableSocketSession final : public tables::TablePeer, public std::enable_shared_from_this<TableSocketSession> {
 public:
  static constexpr size_t kMaxMessageBytes = 16 * 1024;
  // A client that reads nothing while this many packets wait is dropped.
  static constexpr size_t kMaxQueuedPackets = 4096;

  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  // Checks the address and its ticket, then accepts the upgrade or answers it with an HTTP error.
  // The slot is the connection's place among the server's connections, held while it is open.
  static void start(boost::beast::tcp_stream stream, Request request, tables::TableService& tables,
                    ConnectionLimiter::Slot slot);

  TableSocketSession(boost::beast::tcp_stream stream, ConnectionLimiter::Slot slot);
  void deliver(std::shared_ptr<const std::string> bytes) override;
  void close() override;

 private:
  void refuse(boost::beast::http::status status, const char* reason);
  void accept(Request request, std::shared_ptr<tables::Table> table, tables::Table::Joining player);
  void read();
  void write();
  void shutDown();
  void ended();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  // The table is the directory's: a strong hold here would make a cycle with the table's hold on
  // this connection as a seat's peer, which outlives a server stopped with connections open.
  std::weak_ptr<tables::Table> table_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  bool open_ = false;
  bool closing_ = false;
  bool ended_ = false;
  ConnectionLimiter::Slot slot_;
};

}  // namespace quorvin::server
