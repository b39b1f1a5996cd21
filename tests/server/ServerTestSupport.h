#pragma once

#include "server/core/Server.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvin::server::test {

struct HttpResult {
  int status = 0;
  std::string body;
  std::string contentType;
};

// A tiny HTTP/1.1 client on Beast: one connection per request, like the game's HTTP client.
HttpResult httpRequest(uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body = {});
// Writes raw bytes and returns everything the server answers until it closes the connection.
std::string rawExchange(uint16_t port, const std::string& bytes);

rapidjson::Document parseJson(const std::string& text);

// `length` lower-case hexadecimal digits.
bool isLowerHex(const std::string& text, size_t length);

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Account {
  int64_t userId = 0;
  std::string secret;
  int64_t txnId = 0;
  int64_t coins = 0;
};

// The device fields of a login, as the game writes them.
inline constexpr const char* kCommonFields = "store=play&p=Linux%20desktop&l=en&w=1024&h=768&dpi=96&v=10&app=slots";

// The server running in-process on an ephemeral loopback port, with its own data and packs folders
// and a manual clock.
class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Restarts the server on the same data (a fresh configuration is applied first).
  void startServer();

  HttpResult get(const std::string& target) { return httpRequest(server_->port(), "GET", target); }
  HttpResult post(const std::string& target, const std::string& body) {
    return httpRequest(server_->port(), "POST", target, body);
  }

  Account guest(const std::string& extraFields = {});
  // A sync as the game builds it; the answer JSON when the status is 200.
  HttpResult sync(const Account& account, int64_t txn, int64_t coins, int64_t diamonds = 0, int64_t tickets = 0);
  int64_t coinsOf(int64_t userId);

  std::vector<std::string> logLines();

  TempDir dir_;
  ServerConfig config_;
  std::atomic<int64_t> now_{1767225600};  // 2026-01-01 00:00 UTC, a Thursday
  std::unique_ptr<Server> server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace quorvin::server::test
