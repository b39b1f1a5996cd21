#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/HttpClient.h"

namespace engine {

class MainThreadQueue;

// The HTTP client on libcurl. Transfers run on a thread of its own; answers are posted to the
// main-thread queue. Only http and https are spoken (redirects included), certificates and host
// names are always checked. A client destroyed with requests in flight drops their answers. The
// queue outlives the client.
class CurlHttpClient : public HttpClient {
 public:
  struct Options {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};  // whole transfer
    size_t maxResponseBytes = 16 * 1024 * 1024;
    std::string caFile;  // extra trust anchors (PEM); empty uses the system's
  };

  explicit CurlHttpClient(MainThreadQueue& queue);
  CurlHttpClient(MainThreadQueue& queue, Options options);
  ~CurlHttpClient() override;

  void send(HttpRequest* request) override;
  void sendImmediate(HttpRequest* request) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
