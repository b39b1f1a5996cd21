/*
 * Carries one player's table connection from the HTTP upgrade to its end. start() asks the table
 * service for admission and either refuses over plain HTTP or accepts the WebSocket. From then on
 * a read loop posts messages to the table's executor, while deliver() and close() post back to the
 * connection's strand, where the queue and the flags are used. Pending operations hold the session
 * through shared pointers; the table is held weakly and locked for each use.
 */
#include "server/core/TableSocketSession.h"

#include "server/base/ServerLog.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace quorvin::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tables::TableService;

void TableSocketSession::start(beast::tcp_stream stream, Request request, TableService& tables,
                               ConnectionLimiter::Slot slot) {
  auto session = std::make_shared<TableSocketSession>(std::move(stream), std::move(slot));
  const std::string_view target(request.target().data(), request.target().size());
  // The target is a view into the request, so admission has to come before the request is moved
  // on.
  TableService::Admission admission = tables.admit(target);
  switch (admission.refusal) {
    case TableService::Refusal::None:
      return session->accept(std::move(request), std::move(admission.table), std::move(admission.player));
    case TableService::Refusal::BadAddress:
      return session->refuse(http::status::bad_request, "not a table address");
    case TableService::Refusal::NameTooLong:
      return session->refuse(http::status::bad_request, "name or avatar too long");
    case TableService::Refusal::UnknownTable:
      return session->refuse(http::status::not_found, "no such table");
    case TableService::Refusal::BadTicket:
      return session->refuse(http::status::forbidden, "ticket refused");
    case TableService::Refusal::UnknownAccount:
      return session->refuse(http::status::not_found, "unknown account");
  }
}

TableSocketSession::TableSocketSession(beast::tcp_stream stream, ConnectionLimiter::Slot slot)
    : ws_(std::move(stream)), slot_(std::move(slot)) {}

void TableSocketSession::refuse(http::status status, const char* reason) {
  serverLog("table connection refused: %s", reason);
  auto response = std::make_shared<http::response<http::string_body>>(status, 11);
  response->set(http::field::content_type, "text/plain; charset=utf-8");
  response->keep_alive(false);
  response->body() = reason;
  response->prepare_payload();
  auto& stream = ws_.next_layer();
  stream.expires_after(std::chrono::seconds(5));
  // The write refers to the response without owning it, so the handler's copy of the pointer keeps
  // it alive until the write is done.
  http::async_write(stream, *response, [self = shared_from_this(), response](beast::error_code error, size_t) {
    self->ws_.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
  });
}

void TableSocketSession::accept(Request request, std::shared_ptr<tables::Table> table, tables::Table::Joining player) {
  table_ = std::move(table);
  // The WebSocket stream runs its own timers, and a deadline left on the TCP stream from the HTTP
  // phase would interfere with them.
  beast::get_lowest_layer(ws_).expires_never();
  // A connection that says nothing (not even a pong to the pings sent after 30 s of quiet) for a
  // minute is gone: its seat's grace period starts.
  websocket::stream_base::timeout timeouts;
  timeouts.handshake_timeout = std::chrono::seconds(10);
  timeouts.idle_timeout = std::chrono::seconds(60);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  // A longer message makes the read fail, which ends the connection through ended().
  ws_.read_message_max(kMaxMessageBytes);
  ws_.binary(true);
  ws_.async_accept(request, [self = shared_from_this(), player = std::move(player)](beast::error_code error) {
    auto table = self->table_.lock();
    if (error || !table) return;
    self->open_ = true;
    serverLog("table %s/%lld: user %lld connected", table->table().game.c_str(),
              static_cast<long long>(table->table().tableId), static_cast<long long>(player.userId));
    // Posted before read() starts, so the join is queued ahead of the player's first message.
    table->executor().post([self, table, player] {
      if (!table->join(player, self)) {
        serverLog("table %s/%lld is full", table->table().game.c_str(), static_cast<long long>(table->table().tableId));
        self->close();
      }
    });
    self->read();
  });
}

void TableSocketSession::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
    if (error) return self->ended();
    auto table = self->table_.lock();
    if (!table) return;
    // Copied because the table handles the message later on its own executor, while buffer_ is
    // emptied here for the next read. Without the consume, the next message would be appended to
    // this one.
    auto bytes = std::make_shared<std::string>(beast::buffers_to_string(self->buffer_.data()));
    self->buffer_.consume(self->buffer_.size());
    table->executor().post([self, table, bytes] { table->receive(self.get(), bytes->data(), bytes->size()); });
    self->read();
  });
}

// Called on the table's executor: the work moves to this connection's strand.
void TableSocketSession::deliver(std::shared_ptr<const std::string> bytes) {
  boost::asio::post(ws_.get_executor(), [self = shared_from_this(), bytes = std::move(bytes)]() mutable {
    if (!self->open_ || self->closing_) return;
    // The count includes the packet being written. Closing the socket makes the pending read fail,
    // and that is how the table learns of the loss.
    if (self->queue_.size() >= kMaxQueuedPackets) {
      serverLog("table client reads too slowly; dropping it");
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
      return;
    }
    self->queue_.push_back(std::move(bytes));
    // A WebSocket stream allows one write at a time. A size of 1 means none was running, so this
    // packet starts one; at 2 or more, the running write's handler gets to it.
    if (self->queue_.size() == 1) self->write();
  });
}

void TableSocketSession::write() {
  ws_.async_write(boost::asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code error, size_t) {
    if (error) return;
    // The packet stays at the front until now because the write was using its bytes.
    self->queue_.pop_front();
    if (!self->queue_.empty()) return self->write();
    if (self->closing_) self->shutDown();
  });
}

void TableSocketSession::close() {
  boost::asio::post(ws_.get_executor(), [self = shared_from_this()] {
    // Packets queued before the close still go out: with a write running, its handler shuts down
    // once the queue is empty. Later deliveries are dropped.
    if (self->closing_) return;
    self->closing_ = true;
    if (self->queue_.empty()) self->shutDown();
  });
}

void TableSocketSession::shutDown() {
  if (!open_) return;
  ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
}

void TableSocketSession::ended() {
  // The table is told once at most. It can also hear of a peer it never seated, as when join()
  // found it full.
  if (ended_) return;
  ended_ = true;
  open_ = false;
  if (auto table = table_.lock()) table->executor().post([self = shared_from_this(), table] { table->disconnected(self.get()); });
}

}  // namespace quorvin::server
