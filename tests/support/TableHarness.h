#pragma once

#include "com/quorvinlabs/messages.pb.h"
#include "server/core/Server.h"

// GCC 12 with the sanitizers reports Beast's HTTP parser (an optional in content_length) as maybe
// uninitialised where it is not; the report sits in Beast's headers, first included here.
#pragma GCC diagnostic push
#ifndef __clang__  // clang has no such warning
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#pragma GCC diagnostic pop

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvin::server::tables::testing {

using com::quorvinlabs::MessagePacket;

struct HttpAnswer {
  int status = 0;
  std::string body;
};
// One HTTP/1.1 request to 127.0.0.1:port on a connection of its own (a GET when the body is empty).
HttpAnswer httpRequest(uint16_t port, const std::string& target, const std::string& body = {});

// A scripted client of the table protocol: one WebSocket, read on the harness's network thread.
// Every wait has a bound; nothing sleeps.
class TableClient {
 public:
  static constexpr std::chrono::milliseconds kWait{5000};

  explicit TableClient(boost::asio::io_context& io);
  ~TableClient();

  // The opening handshake: 101 when accepted, the HTTP status of a refusal, 0 without an answer.
  int connect(const std::string& url);
  void send(const MessagePacket& packet, bool binary = true);
  // Consumes packets until one matches and returns it; nullopt when none came within the limit.
  std::optional<MessagePacket> waitFor(const std::function<bool(const MessagePacket&)>& match,
                                       std::chrono::milliseconds limit = kWait);
  std::optional<MessagePacket> next(std::chrono::milliseconds limit = kWait);
  // Whether the server ended the connection within the limit.
  bool waitClosed(std::chrono::milliseconds limit = kWait);
  // A close handshake, or the TCP connection cut without one.
  void close();
  void drop();
  // Packets received so far and not yet consumed.
  size_t pending() const;
  // From now on every packet goes to `handler` on the network thread instead of the waits
  // (the load benchmark's clients). Set it before the packets it should see arrive.
  void onPacket(std::function<void(const MessagePacket&)> handler);
  // Every message sent so far, as bytes, in order.
  std::vector<std::string> sent() const;

 private:
  void read();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> outgoing_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<MessagePacket> inbox_;
  std::vector<std::string> sent_;
  std::function<void(const MessagePacket&)> handler_;
  bool ended_ = false;
};

// quorvin-server in-process on an ephemeral loopback port, with the given games and settings, a
// fresh data folder, guests made through the account API and tables found through the table search.
class TableHarness {
 public:
  struct Account {
    int64_t userId = 0;
    std::string secret;
    int64_t txnId = 0;
  };
  using Answer = HttpAnswer;

  TableHarness(GameCatalog games, TableSettings settings, const std::string& assetsDir);
  ~TableHarness();

  Server& server() { return *server_; }
  // The server stopped and a new one started on the same data folder and port, as after a crash
  // (the tables never hear that they close). False when the new one does not start.
  bool restart();
  uint16_t port() const { return server_->port(); }
  boost::asio::io_context& io() { return io_; }

  Answer get(const std::string& target);
  Answer post(const std::string& target, const std::string& body);
  // A new guest account; userId 0 when the login failed.
  Account guest();
  // The table address for the account (the "url" of the table search), or empty.
  std::string findTable(const Account& account, const std::string& game, const std::string& arguments = {});
  // The address a client joins: the table address, "/<uid>?name=&avatar=".
  static std::string joinUrl(const std::string& tableUrl, int64_t userId, const std::string& name,
                             const std::string& avatar = "guy_1.jpg");
  // A client joined at the table; null when the handshake was refused.
  std::unique_ptr<TableClient> join(const std::string& tableUrl, const Account& account, const std::string& name);

 private:
  std::filesystem::path dir_;
  ServerConfig config_;
  std::unique_ptr<Server> server_;
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::thread network_;
};

}  // namespace quorvin::server::tables::testing
