#pragma once

#include "server/db/Database.h"
#include "server/api/RequestHandler.h"
#include "server/core/ConnectionLimiter.h"
#include "server/core/ServerConfig.h"
#include "server/core/TableAccounts.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace quorvin::server {

// quorvin-server: the API host and the asset host on one address. create() opens the database and
// loads the content; start() listens and serves on background threads until stop().
class Server {
 public:
  static std::unique_ptr<Server> create(ServerConfig config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; false (logged) when the address cannot be used.
  bool start();
  // The bound port (the chosen one when the configuration asked for port 0).
  uint16_t port() const { return port_; }
  // Stops accepting and serving and joins the threads; safe to call more than once.
  void stop();

  RequestHandler& handler() { return *handler_; }
  // The connections open now, HTTP and table sockets alike.
  size_t openConnections() const { return connections_ ? connections_->open() : 0; }
  tables::TableService& tables() { return *tables_; }
  TableLedgerStore& tableLedger() { return tableAccounts_->ledger(); }

 private:
  Server(ServerConfig config, std::unique_ptr<Database> db, std::unique_ptr<TableAccounts> tableAccounts,
         std::unique_ptr<tables::TableService> tables, std::unique_ptr<RequestHandler> handler);
  void accept();
  // Hands an accepted connection to a session, or closes it when its address holds its share.
  void serve(boost::asio::ip::tcp::socket socket);
  // Waits a moment before accepting again (at the connection limit, out of descriptors).
  void acceptLater(const std::string& reason);

  // One line per kind of trouble every few seconds, however often it happens.
  class ThrottledLog {
   public:
    void log(const std::string& line);

   private:
    bool logged_ = false;
    std::chrono::steady_clock::time_point last_;
    size_t suppressed_ = 0;
  };

  ServerConfig config_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<TableAccounts> tableAccounts_;
  std::unique_ptr<RequestHandler> handler_;
  boost::asio::io_context io_;
  // After io_: the tables hold connections of io_, so they go first.
  std::unique_ptr<tables::TableService> tables_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptRetry_;
  std::shared_ptr<ConnectionLimiter> connections_;
  // Written only from the accept handler, of which one runs at a time.
  ThrottledLog acceptProblems_;
  ThrottledLog refusals_;
  std::vector<std::thread> threads_;
  uint16_t port_ = 0;
};

}  // namespace quorvin::server
