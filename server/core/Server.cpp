/*
 * Assembles the server from its stores, tables and request handler, then listens and turns
 * admitted connections into sessions. Construction follows the dependencies: database, schema,
 * content, recovery of interrupted rounds, then the tables and the handler; a failure up to the
 * recovery yields a null server. Accepting is one chain: either an accept or a retry timer is
 * pending, and its handler starts the next. Closing the acceptor ends the chain, after which
 * stop() joins the threads that run io_.
 */
#include "server/core/Server.h"

#include "server/core/HttpSession.h"
#include "server/db/Schema.h"
#include "server/base/ServerLog.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/strand.hpp>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>

namespace quorvin::server {

namespace asio = boost::asio;

namespace {

// Descriptors kept for the database, the log, pack files being sent and the runtime.
constexpr size_t kReservedDescriptors = 64;
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
constexpr auto kLogInterval = std::chrono::seconds(10);

// The connections that fit below the process's descriptor limit.
size_t connectionsForDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
  // A limit above 128 gives up the reserve; a smaller one is halved, since subtracting could leave
  // nothing or wrap around. So 1024 gives 960 connections and 100 gives 50.
  size_t descriptors = limit.rlim_cur;
  return descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors : descriptors / 2;
}

}  // namespace

std::unique_ptr<Server> Server::create(ServerConfig config) {
  // Filled in before the config is handed on: TableAccounts copies the clock and calls it as early
  // as recover().
  if (!config.clock) {
    config.clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  std::error_code error;
  std::filesystem::create_directories(config.dataDir, error);
  // The return value would not do here: create_directories() also returns false when the directory
  // already exists.
  if (error) {
    serverLog("cannot create the data directory %s: %s", config.dataDir.c_str(), error.message().c_str());
    return nullptr;
  }
  auto db = Database::open((std::filesystem::path(config.dataDir) / "quorvin-server.sqlite").string());
  if (!db || !db->exec(kSchema)) return nullptr;
  auto content = ContentCatalog::load(config.assetsDir);
  if (!content) return nullptr;
  auto tableAccounts = std::make_unique<TableAccounts>(*db, config);
  // Runs before the table service exists, so no new round can store stakes while the interrupted
  // ones are being closed.
  if (!tableAccounts->recover()) return nullptr;
  // The functions in this configuration point at *tableAccounts. Moving the unique_ptr into the
  // Server leaves the object itself in place, so they stay valid.
  auto tables = std::make_unique<tables::TableService>(tableAccounts->tableConfig(config));
  auto handler = std::make_unique<RequestHandler>(config, *db, std::move(*content), tables.get());
  return std::unique_ptr<Server>(new Server(std::move(config), std::move(db), std::move(tableAccounts),
                                            std::move(tables), std::move(handler)));
}

// Members are destroyed in reverse order of declaration: io_, with the sessions its pending
// handlers keep alive, goes before handler_ and db_, which those sessions rely on.
Server::Server(ServerConfig config, std::unique_ptr<Database> db, std::unique_ptr<TableAccounts> tableAccounts,
               std::unique_ptr<tables::TableService> tables, std::unique_ptr<RequestHandler> handler)
    : config_(std::move(config)),
      db_(std::move(db)),
      tableAccounts_(std::move(tableAccounts)),
      handler_(std::move(handler)),
      tables_(std::move(tables)),
      acceptor_(io_),
      acceptRetry_(io_) {}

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
  if (!address.is_loopback() && config_.socialKey == kSandboxSocialKey) {
    serverLog(
        "refusing to listen on %s with the built-in social key: anyone can sign a token with it and take "
        "over any social account; set a key of your own with --social-key or QUORVIN_SOCIAL_KEY",
        config_.address.c_str());
    return false;
  }
  asio::ip::tcp::endpoint endpoint(address, config_.port);
  acceptor_.open(endpoint.protocol(), error);
  // Each step is skipped once one has failed, so the first error is the one logged. reuse_address
  // lets a restarted server bind while old connections linger in TIME_WAIT.
  if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    serverLog("cannot listen on %s:%u: %s", config_.address.c_str(), config_.port, error.message().c_str());
    return false;
  }
  port_ = acceptor_.local_endpoint(error).port();
  size_t maxConnections = config_.maxConnections > 0 ? config_.maxConnections : connectionsForDescriptorLimit();
  connections_ = std::make_shared<ConnectionLimiter>(maxConnections, config_.maxConnectionsPerAddress);
  // Needs connections_ set, and comes before the threads: run() returns at once on an io_context
  // that has no work.
  accept();
  int threads = config_.threads > 0 ? config_.threads : 1;
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
  serverLog("listening on %s:%u", config_.address.c_str(), port_);
  return true;
}

void Server::accept() {
  // At the limit no accept is started, so new clients wait in the kernel's backlog until a retry
  // finds room.
  if (connections_->full()) {
    return acceptLater("connections at the limit of " + std::to_string(connections_->maxTotal()));
  }
  // Each accepted socket gets a strand of its own, which keeps one connection's handlers from
  // overlapping when several threads run io_.
  acceptor_.async_accept(asio::make_strand(io_), [this](boost::system::error_code error, asio::ip::tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    // Out of descriptors or memory: accepting again at once would only fail again. A client that
    // gave up before it was accepted costs nothing.
    if (error && error != asio::error::connection_aborted) return acceptLater("accept failed: " + error.message());
    if (!error) serve(std::move(socket));
    if (acceptor_.is_open()) accept();
  });
}

void Server::serve(asio::ip::tcp::socket socket) {
  boost::system::error_code error;
  auto peer = socket.remote_endpoint(error);
  if (error) return;  // gone already
  auto slot = connections_->admit(peer.address().to_string());
  if (!slot) {
    refusals_.log("refused a connection: " + std::to_string(connections_->maxPerAddress()) +
                  " already open from that address");
    return;
  }
  socket.set_option(asio::ip::tcp::no_delay(true), error);
  // The local pointer is gone after this line, so the session lives by the references its own
  // pending operations hold. The slot moves in with it.
  std::make_shared<HttpSession>(std::move(socket), *handler_, std::move(*slot))->start();
}

void Server::acceptLater(const std::string& reason) {
  acceptProblems_.log(reason);
  acceptRetry_.expires_after(kAcceptRetry);
  acceptRetry_.async_wait([this](boost::system::error_code error) {
    if (!error && acceptor_.is_open()) accept();
  });
}

// The first line is written at once; repeats within 10 s of a written line are just counted. With
// events at 0, 3, 7 and 12 s, the one at 12 s is written with "2 more".
void Server::ThrottledLog::log(const std::string& line) {
  auto now = std::chrono::steady_clock::now();
  if (logged_ && now - last_ < kLogInterval) {
    ++suppressed_;
    return;
  }
  if (suppressed_ > 0) {
    serverLog("%s (and %zu more in the last %lld s)", line.c_str(), suppressed_,
              static_cast<long long>(kLogInterval.count()));
  } else {
    serverLog("%s", line.c_str());
  }
  logged_ = true;
  last_ = now;
  suppressed_ = 0;
}

void Server::stop() {
  // No threads means not started or already stopped, which makes repeated calls harmless. It must
  // not run on one of these threads, as a thread cannot join itself.
  if (threads_.empty()) return;
  // Requests are answered inside one handler each, so stopping between handlers never leaves a
  // change half-stored; the database is closed when the server is destroyed.
  boost::system::error_code error;
  acceptor_.close(error);
  io_.stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  serverLog("stopped");
}

}  // namespace quorvin::server
