#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An HTTP peer on an ephemeral loopback port, scripted by a handler that decides what happens to
// each request: a normal answer, raw bytes followed by a close (broken or malformed answers) or
// by silence, silence, or an answer held back until the test releases it.
class TestHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
  };
  struct Reply {
    enum class Kind { Respond, Raw, RawThenHang, Silent, Hold };
    Kind kind = Kind::Respond;
    int status = 200;
    std::string body;
    std::string raw;

    static Reply respond(int status, std::string body) { return {Kind::Respond, status, std::move(body), {}}; }
    static Reply rawThenClose(std::string bytes) { return {Kind::Raw, 0, {}, std::move(bytes)}; }
    static Reply rawThenHang(std::string bytes) { return {Kind::RawThenHang, 0, {}, std::move(bytes)}; }
    static Reply silent() { return {Kind::Silent, 0, {}, {}}; }
    static Reply hold(int status, std::string body) { return {Kind::Hold, status, std::move(body), {}}; }
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();

  std::string url(const std::string& target) const;
  unsigned short port() const;

  std::vector<Request> requests() const;
  // Waits (bounded) until at least count requests have arrived.
  bool waitForRequests(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Sends the answers of every held request, in the order they arrived.
  void releaseHeld();
  // The most requests that were ever received and not yet answered at the same time.
  size_t maxInFlight() const;

  // A loopback port with nothing listening on it.
  static unsigned short closedPort();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
