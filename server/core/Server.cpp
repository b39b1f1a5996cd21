#include "server/core/Server.h"

#include "server/core/HttpSession.h"
#include "server/db/Schema.h"
#include "server/base/ServerLog.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <filesystem>

namespace quorvin::server {

namespace asio = boost::asio;

std::unique_ptr<Server> Server::create(ServerConfig config) {
  if (!config.clock) {
    config.clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  std::error_code error;
  std::filesystem::create_directories(config.dataDir, error);
  if (error) {
    serverLog("cannot create the data directory %s: %s", config.dataDir.c_str(), error.message().c_str());
    return nullptr;
  }
  auto db = Database::open((std::filesystem::path(config.dataDir) / "quorvin-server.sqlite").string());
  if (!db || !db->exec(kSchema)) return nullptr;
  auto content = ContentCatalog::load(config.assetsDir);
  if (!content) return nullptr;
  auto handler = std::make_unique<RequestHandler>(config, *db, std::move(*content));
  return std::unique_ptr<Server>(new Server(std::move(config), std::move(db), std::move(handler)));
}

Server::Server(ServerConfig config, std::unique_ptr<Database> db, std::unique_ptr<RequestHandler> handler)
    : config_(std::move(config)), db_(std::move(db)), handler_(std::move(handler)), acceptor_(io_) {}

Server::~Server() {
  stop();
}

bool Server::start() {
  boost::system::error_code error;
  auto address = asio::ip::make_address(config_.address, error);
  if (error) {
    serverLog("not an address: %s", config_.address.c_str());
    return false;
  }
  asio::ip::tcp::endpoint endpoint(address, config_.port);
  acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    serverLog("cannot listen on %s:%u: %s", config_.address.c_str(), config_.port, error.message().c_str());
    return false;
  }
  port_ = acceptor_.local_endpoint(error).port();
  accept();
  int threads = config_.threads > 0 ? config_.threads : 1;
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
  serverLog("listening on %s:%u", config_.address.c_str(), port_);
  return true;
}

void Server::accept() {
  acceptor_.async_accept(asio::make_strand(io_), [this](boost::system::error_code error, asio::ip::tcp::socket socket) {
    if (error) {
      if (error == asio::error::operation_aborted) return;
      serverLog("accept failed: %s", error.message().c_str());
    } else {
      socket.set_option(asio::ip::tcp::no_delay(true), error);
      std::make_shared<HttpSession>(std::move(socket), *handler_)->start();
    }
    if (acceptor_.is_open()) accept();
  });
}

void Server::stop() {
  if (threads_.empty()) return;
  // Requests are answered inside one handler each, so stopping between handlers never leaves a
  // change half-stored; the database is closed when the server is destroyed.
  io_.stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  boost::system::error_code error;
  acceptor_.close(error);
  serverLog("stopped");
}

}  // namespace quorvin::server
