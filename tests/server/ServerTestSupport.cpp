/*
 * Provides the HTTP clients, small helpers and the fixture that the server tests share. The
 * fixture runs a server inside the test process, with its data in a temporary directory, its clock
 * read from now_ and its log lines collected in memory. Its account helpers go through the same
 * HTTP requests as a client would, while coinsOf reads the account store directly.
 */
#include "ServerTestSupport.h"

#include "server/base/ServerLog.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <random>

namespace quorvin::server::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Opens a new connection for each call and blocks until the answer is complete. A failure to
// connect, write or read gives a default result instead of an exception, so callers notice it by
// the status.
HttpResult httpRequest(uint16_t port, const std::string& method, const std::string& target, const std::string& body) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code error;
  stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
  if (error) return {};
  http::request<http::string_body> request(http::string_to_verb(method), target, 11);
  request.set(http::field::host, "127.0.0.1");
  // A POST with an empty body still gets its payload headers, so its length is stated.
  if (!body.empty() || method == "POST") {
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = body;
    request.prepare_payload();
  }
  http::write(stream, request, error);
  if (error) return {};
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Raises Beast's default limit, so that large downloads can be read whole.
  parser.body_limit(64 * 1024 * 1024);
  http::read(stream, buffer, parser, error);
  if (error) return {};
  auto& response = parser.get();
  HttpResult result{static_cast<int>(response.result_int()), response.body(),
                    std::string(response[http::field::content_type])};
  stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, error);
  return result;
}

// Sends the bytes exactly as given, which allows requests that an HTTP library would not produce,
// and returns everything received until the connection ends.
std::string rawExchange(uint16_t port, const std::string& bytes) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
  if (error) return {};
  asio::write(socket, asio::buffer(bytes), error);
  // Closes only the sending side: the server sees the end of the input, while its answer can still
  // arrive.
  socket.shutdown(asio::ip::tcp::socket::shutdown_send, error);
  std::string answer;
  std::array<char, 4096> chunk{};
  for (;;) {
    size_t n = socket.read_some(asio::buffer(chunk), error);
    // Appended before the error is checked; on the final read n is 0, so nothing is added.
    answer.append(chunk.data(), n);
    if (error) break;
  }
  return answer;
}

// Text that is not valid JSON leaves the document null, so callers test IsObject before reading
// members.
rapidjson::Document parseJson(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  return document;
}

bool isLowerHex(const std::string& text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TempDir::TempDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("quorvin-server-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code error;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, error);
}

void ServerFixture::SetUp() {
  // Installed before the server starts, so that its startup lines are collected too. The lock is
  // needed because server threads may log while a test reads the lines.
  setServerLogSink([this](std::string_view line) {
    std::lock_guard lock(logMutex_);
    log_.emplace_back(line);
  });
  config_.dataDir = (dir_.path() / "data").string();
  config_.assetsDir = QUORVIN_TEST_SERVER_ASSETS;
  config_.packsDir = (dir_.path() / "packs").string();
  config_.threads = 2;
  config_.clock = [this] { return now_.load(); };
  startServer();
}

void ServerFixture::startServer() {
  // The old server must be gone before a new one is created, since both use the same data
  // directory. This also lets a test restart the server on its existing data.
  server_.reset();
  server_ = Server::create(config_);
  ASSERT_TRUE(server_);
  ASSERT_TRUE(server_->start());
}

void ServerFixture::TearDown() {
  // The server goes first, while the sink that points into this fixture is still valid.
  server_.reset();
  setServerLogSink({});
}

// Extra fields are appended as they are, so they must begin with an ampersand. If the answer is
// not usable, the failure is recorded and an empty account comes back.
Account ServerFixture::guest(const std::string& extraFields) {
  auto answer = post("/users/guest2", std::string(kCommonFields) + extraFields);
  EXPECT_EQ(answer.status, 200) << answer.body;
  auto json = parseJson(answer.body);
  Account account;
  if (json.IsObject() && json.HasMember("userid")) {
    account.userId = json["userid"].GetInt64();
    account.secret = json["secret"].GetString();
    account.txnId = json["money"]["txn_id"].GetInt64();
    account.coins = json["money"]["coins"].GetInt64();
  }
  return account;
}

// The amounts are changes, not new balances, and a zero amount is left out of the request.
HttpResult ServerFixture::sync(const Account& account, int64_t txn, int64_t coins, int64_t diamonds, int64_t tickets) {
  std::string body =
      "userid=" + std::to_string(account.userId) + "&secret=" + account.secret + "&txn_id=" + std::to_string(txn);
  // Escapes the minus sign as the game does: -300 is sent as %2D300.
  auto encoded = [](int64_t value) {
    std::string text = std::to_string(value);
    return text[0] == '-' ? "%2D" + text.substr(1) : text;
  };
  if (coins != 0) body += "&coins=" + encoded(coins);
  if (diamonds != 0) body += "&diamonds=" + encoded(diamonds);
  if (tickets != 0) body += "&tickets=" + encoded(tickets);
  return post("/users/sync", body);
}

int64_t ServerFixture::coinsOf(int64_t userId) {
  auto balances = server_->handler().accounts().balances(userId);
  EXPECT_TRUE(balances.has_value());
  return balances ? balances->coins : 0;
}

// Returns a copy, so the caller can go through it without holding the lock.
std::vector<std::string> ServerFixture::logLines() {
  std::lock_guard lock(logMutex_);
  return log_;
}

}  // namespace quorvin::server::test
