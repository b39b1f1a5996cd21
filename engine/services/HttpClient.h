#pragma once

namespace engine {

class HttpRequest;

// Sends HTTP requests and delivers each answer to the request's callback on the main thread,
// exactly once. send() requests go through one queue, one at a time in the order sent;
// sendImmediate() requests start at once, in parallel with the queue and with each other.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual void send(HttpRequest* request) = 0;
  virtual void sendImmediate(HttpRequest* request) = 0;
};

}  // namespace engine
