/*
 * Runs a real server in the test process and gives tests HTTP calls and WebSocket players to use
 * against it. TableHarness owns the server, its temporary directory and the network thread that
 * runs io_. A player's path goes from guest() through findTable() to join(), which returns a
 * connected TableClient. The client's socket work after connecting runs on a strand of that
 * thread, while the test thread waits on a condition variable; mutex_ guards the inbox, the sent
 * list and the ended flag between them. Clients have to be destroyed before their harness.
 */
#include "tests/support/TableHarness.h"

#pragma GCC diagnostic push  // as in the header
#ifndef __clang__  // clang has no such warning
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#pragma GCC diagnostic pop
#include <rapidjson/document.h>

#include <unistd.h>

#include <atomic>
#include <cctype>

namespace quorvin::server::tables::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

struct Address {
  std::string host;
  std::string port;
  std::string target;
};

std::optional<Address> splitUrl(const std::string& url) {
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  const size_t slash = url.find('/', scheme.size());
  // Without a slash the count is huge and substr stops at the end of the string; the check below
  // then rejects the URL.
  const std::string authority = url.substr(scheme.size(), slash - scheme.size());
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos || slash == std::string::npos) return std::nullopt;
  return Address{authority.substr(0, colon), authority.substr(colon + 1), url.substr(slash)};
}

// Encodes each byte that is not an ASCII letter or digit, so "a b" becomes "a%20b" and "-" becomes
// "%2D". A multi-byte UTF-8 character becomes one escape per byte.
std::string percentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would be invalid for isalnum and would index kHex out of
  // range.
  for (unsigned char c : text) {
    if (std::isalnum(c) && c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

HttpAnswer readAnswer(beast::tcp_stream& stream) {
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Raises Beast's default limit for a response body, 8 MB, to 16 MiB.
  parser.body_limit(16 * 1024 * 1024);
  beast::error_code error;
  http::read(stream, buffer, parser, error);
  // A failed or cut-off read gives an empty answer instead of an exception.
  if (error) return {};
  return {static_cast<int>(parser.get().result_int()), parser.get().body()};
}

// Beast 1.74 does not hand back the answer to a declined handshake: the same upgrade request is
// sent again as plain HTTP to read its status (a refusal changes nothing on the server).
int refusalStatus(const Address& address) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code error;
  stream.expires_after(std::chrono::seconds(5));
  tcp::resolver resolver(io);
  auto endpoints = resolver.resolve(address.host, address.port, error);
  if (error) return 0;
  stream.connect(*endpoints.begin(), error);
  if (error) return 0;
  http::request<http::empty_body> request(http::verb::get, address.target, 11);
  request.set(http::field::host, address.host + ":" + address.port);
  request.set(http::field::upgrade, "websocket");
  request.set(http::field::connection, "upgrade");
  request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  request.set(http::field::sec_websocket_version, "13");
  http::write(stream, request, error);
  // Zero stands for no answer at all, as in the early returns above.
  return error ? 0 : readAnswer(stream).status;
}

}  // namespace

// An empty body makes this a GET and any other body a form POST, which is what TableHarness::get()
// builds on. Each call opens its own connection.
HttpAnswer httpRequest(uint16_t port, const std::string& target, const std::string& body) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code error;
  stream.expires_after(TableClient::kWait);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
  if (error) return {};
  http::request<http::string_body> request(body.empty() ? http::verb::get : http::verb::post, target, 11);
  request.set(http::field::host, "127.0.0.1");
  if (!body.empty()) request.set(http::field::content_type, "application/x-www-form-urlencoded");
  request.body() = body;
  // Must follow the body, since it derives Content-Length from it.
  request.prepare_payload();
  http::write(stream, request, error);
  return error ? HttpAnswer{} : readAnswer(stream);
}

// --- TableClient --------------------------------------------------------------------------------

TableClient::TableClient(asio::io_context& io) : ws_(asio::make_strand(io)) {}

// The close is posted to the strand and waited for, so the io_context must still be running: with
// its thread gone, this would sit out the whole of kWait.
TableClient::~TableClient() {
  // Everything posted before runs first; then the read loop ends on the closed socket.
  bool closed = false;
  asio::post(ws_.get_executor(), [this, &closed] {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    std::lock_guard lock(mutex_);
    closed = true;
    // Notified under the lock, so the waiting destructor cannot wake, finish and take arrived_
    // away during the call.
    arrived_.notify_all();
  });
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, kWait, [&] { return closed && ended_; });
}

// Returns 101 once connected, the server's HTTP status when the handshake fails and the repeated
// request is answered, and 0 when the URL is unusable or no answer can be had. It blocks the
// caller; the strand takes over only after success.
int TableClient::connect(const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    // A connect that fails leaves this set, so waitFor() and the destructor do not wait for a read
    // loop that never started.
    ended_ = true;  // until the read loop runs
  }
  auto address = splitUrl(url);
  if (!address) return 0;
  beast::error_code error;
  tcp::resolver resolver(ws_.get_executor());
  auto endpoints = resolver.resolve(address->host, address->port, error);
  if (error) return 0;
  beast::get_lowest_layer(ws_).expires_after(kWait);
  beast::get_lowest_layer(ws_).socket().connect(*endpoints.begin(), error);
  if (error) return 0;
  ws_.handshake(address->host + ":" + address->port, address->target, error);
  if (error) return refusalStatus(*address);
  // Lifts the deadline set above, which would otherwise cut off the asynchronous reads of an idle
  // connection.
  beast::get_lowest_layer(ws_).expires_never();
  {
    std::lock_guard lock(mutex_);
    // Cleared before the loop is posted: the other way round, a read that failed at once could set
    // ended_ and have it overwritten here.
    ended_ = false;
  }
  // Posted so that the first read starts on the strand, like the writes and closes.
  asio::post(ws_.get_executor(), [this] { read(); });
  return 101;
}

// Keeps one read outstanding: each completion handles its packet and starts the next, and the
// first error ends the loop for good.
void TableClient::read() {
  ws_.async_read(buffer_, [this](beast::error_code error, size_t) {
    std::lock_guard lock(mutex_);
    if (error) {
      ended_ = true;
      arrived_.notify_all();
      return;
    }
    MessagePacket packet;
    packet.ParseFromString(beast::buffers_to_string(buffer_.data()));
    // Beast appends to the buffer, so without this the next message would be parsed with the old
    // bytes in front.
    buffer_.consume(buffer_.size());
    if (handler_) {
      // The handler runs on the network thread with mutex_ held, so until it returns, other
      // threads block in calls such as waitFor(), send() and pending(). Packets it takes do not
      // reach the inbox.
      handler_(packet);
    } else {
      inbox_.push_back(std::move(packet));
      arrived_.notify_all();
    }
    // async_read never calls its completion from inside itself, so starting it under the lock does
    // not lock twice.
    read();
  });
}

void TableClient::send(const MessagePacket& packet, bool binary) {
  {
    std::lock_guard lock(mutex_);
    // Recorded at the call, before the write, so sent() also lists packets that are still queued
    // or fail to go out.
    sent_.push_back(packet.SerializeAsString());
  }
  // The bytes are copied into the lambda because the caller's packet may be gone when it runs.
  asio::post(ws_.get_executor(), [this, bytes = packet.SerializeAsString(), binary] {
    ws_.binary(binary);
    outgoing_.push_back(bytes);
    // Beast allows one write at a time. If one is under way, its completion will find this packet
    // in the queue and send it.
    if (outgoing_.size() > 1) return;
    // A named type, so that the completion can start the next write with it. The bytes stay at the
    // front of the queue until their write ends, as asio::buffer only points at them.
    struct Writer {
      TableClient* client;
      void operator()() const {
        client->ws_.async_write(asio::buffer(client->outgoing_.front()), [c = client](beast::error_code error, size_t) {
          c->outgoing_.pop_front();
          if (!error && !c->outgoing_.empty()) Writer{c}();
        });
      }
    };
    Writer{this}();
  });
}

// Takes packets in order and drops those that do not match: with A, B and C waiting, a wait for B
// loses A and leaves C. match is called with mutex_ held.
std::optional<MessagePacket> TableClient::waitFor(const std::function<bool(const MessagePacket&)>& match,
                                                  std::chrono::milliseconds limit) {
  // Fixed once, so packets that do not match cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(mutex_);
  while (true) {
    while (!inbox_.empty()) {
      MessagePacket packet = std::move(inbox_.front());
      inbox_.pop_front();
      if (match(packet)) return packet;
    }
    // Looked at only after the inbox is empty, so packets that came before the connection ended
    // are still returned.
    if (ended_) return std::nullopt;
    // A packet that arrives right at the deadline gets one more pass through the loop.
    if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && inbox_.empty()) return std::nullopt;
  }
}

std::optional<MessagePacket> TableClient::next(std::chrono::milliseconds limit) {
  return waitFor([](const MessagePacket&) { return true; }, limit);
}

// Also true at once after a failed connect(). Packets left in the inbox can still be fetched
// afterwards.
bool TableClient::waitClosed(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, limit, [this] { return ended_; });
}

std::vector<std::string> TableClient::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

// Affects packets read from now on; those already in the inbox stay there for waitFor(). An empty
// function sends later packets to the inbox again.
void TableClient::onPacket(std::function<void(const MessagePacket&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

size_t TableClient::pending() const {
  std::lock_guard lock(mutex_);
  return inbox_.size();
}

// Starts the WebSocket closing handshake and returns without waiting; waitClosed() tells when the
// read loop has ended.
void TableClient::close() {
  asio::post(ws_.get_executor(), [this] { ws_.async_close(websocket::close_code::normal, [](beast::error_code) {}); });
}

// Closes the TCP socket with no WebSocket close frame, as when a player's connection is lost. The
// outstanding read then fails and sets ended_.
void TableClient::drop() {
  asio::post(ws_.get_executor(), [this] {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  });
}

// --- TableHarness -------------------------------------------------------------------------------

TableHarness::TableHarness(GameCatalog games, TableSettings settings, const std::string& assetsDir) {
  static std::atomic<int> counter{0};
  // The process id keeps test processes running side by side apart, and the counter keeps apart
  // the harnesses of one process.
  dir_ = std::filesystem::temp_directory_path() /
         ("quorvin-tables-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A process id can be reused, so an earlier run's directory of the same name is cleared first.
  std::filesystem::remove_all(dir_);
  config_.dataDir = (dir_ / "data").string();
  config_.assetsDir = assetsDir;
  config_.packsDir = (dir_ / "packs").string();
  config_.threads = 2;
  config_.tables = std::move(settings);
  config_.tableGames = std::move(games);
  server_ = Server::create(config_);
  // A server that does not start is dropped, so a null server_ stands for failure, here and in
  // restart().
  if (server_ && !server_->start()) server_.reset();
  // Keeps io_.run() from returning while there is nothing to do, so it must exist before the
  // thread starts.
  work_.emplace(asio::make_work_guard(io_));
  network_ = std::thread([this] { io_.run(); });
}

// The network thread is stopped and joined first, and the server goes before the directory that
// holds its data.
TableHarness::~TableHarness() {
  work_.reset();
  io_.stop();
  network_.join();
  server_.reset();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ignored);
}

bool TableHarness::restart() {
  if (!server_) return false;
  // Keeps the port, so table addresses handed out earlier still lead to the new server. The data
  // directory is the same too.
  config_.port = server_->port();
  // The old server has to go first, as it still holds the port the new one needs.
  server_.reset();
  server_ = Server::create(config_);
  if (server_ && !server_->start()) server_.reset();
  return server_ != nullptr;
}

TableHarness::Answer TableHarness::get(const std::string& target) {
  return post(target, std::string());
}

TableHarness::Answer TableHarness::post(const std::string& target, const std::string& body) {
  return httpRequest(port(), target, body);
}

// Registers a new guest and returns its id, secret and transaction id, or an empty Account when
// the answer is not usable.
TableHarness::Account TableHarness::guest() {
  auto answer = post("/users/guest2", "store=play&p=Linux%20desktop&l=en&w=1024&h=768&dpi=96&v=10&app=slots");
  rapidjson::Document json;
  json.Parse(answer.body.c_str());
  if (answer.status != 200 || !json.IsObject() || !json.HasMember("userid")) return {};
  // Checked step by step because RapidJSON's operator[] requires the member to exist; without a
  // transaction id the account gets 0.
  const bool money = json.HasMember("money") && json["money"].IsObject() && json["money"].HasMember("txn_id");
  return {json["userid"].GetInt64(), json["secret"].GetString(), money ? json["money"]["txn_id"].GetInt64() : 0};
}

// The secret is encoded here, but arguments is appended as it stands: it must be query text
// already, such as "a=1&b=2". An unusable answer gives an empty string.
std::string TableHarness::findTable(const Account& account, const std::string& game, const std::string& arguments) {
  auto answer = get("/master/findtable?game=" + game + "&version=10&uid=" + std::to_string(account.userId) +
                    "&secret=" + percentEncode(account.secret) + (arguments.empty() ? "" : "&" + arguments));
  rapidjson::Document json;
  json.Parse(answer.body.c_str());
  if (answer.status != 200 || !json.IsObject() || !json.HasMember("url")) return {};
  return json["url"].GetString();
}

// For user 7 named "Al B" with "guy_1.jpg" this appends "/7?name=Al%20B&avatar=guy%5F1%2Ejpg".
std::string TableHarness::joinUrl(const std::string& tableUrl, int64_t userId, const std::string& name,
                                  const std::string& avatar) {
  return tableUrl + "/" + std::to_string(userId) + "?name=" + percentEncode(name) + "&avatar=" + percentEncode(avatar);
}

std::unique_ptr<TableClient> TableHarness::join(const std::string& tableUrl, const Account& account,
                                                const std::string& name) {
  auto client = std::make_unique<TableClient>(io_);
  // The status is lost here; a test that needs the refusal code calls connect() on a TableClient
  // of its own.
  if (client->connect(joinUrl(tableUrl, account.userId, name)) != 101) return nullptr;
  return client;
}

}  // namespace quorvin::server::tables::testing
