#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"

namespace engine {

// The HTTP client for tests: it records every request and answers only when the test says so,
// calling the request's callback at once on the calling (main) thread.
class RecordingHttpClient : public HttpClient {
 public:
  struct Sent {
    RefPtr<HttpRequest> request;
    bool immediate;
  };

  void send(HttpRequest* request) override { record(request, false); }
  void sendImmediate(HttpRequest* request) override { record(request, true); }

  // Every request sent so far, answered or not, in the order sent.
  const std::vector<Sent>& sent() const { return sent_; }
  // Requests still waiting for an answer, in the order sent.
  std::vector<HttpRequest*> pending() const;
  // The oldest unanswered request with this tag, or null.
  HttpRequest* pendingWithTag(const std::string& tag) const;

  // Answers one pending request with an HTTP status and body, or fails it with an error text
  // (no status). Returns false when the request is not pending.
  bool respond(HttpRequest* request, long status, std::string body = {});
  bool fail(HttpRequest* request, std::string error);

 private:
  void record(HttpRequest* request, bool immediate);
  bool answer(HttpRequest* request, long status, std::string body, std::string error);

  std::vector<Sent> sent_;
  std::vector<RefPtr<HttpRequest>> pending_;
};

}  // namespace engine
