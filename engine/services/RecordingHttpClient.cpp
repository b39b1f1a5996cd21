/*
 * Each request goes into a permanent log with its immediate flag and into a pending list that
 * shrinks as the test answers. respond() and fail() both end in answer(), differing only in the
 * status, body and error they pass. The callback runs before either of them returns.
 */
#include "engine/services/RecordingHttpClient.h"

#include <algorithm>

#include "engine/services/HttpResponse.h"

namespace engine {

void RecordingHttpClient::record(HttpRequest* request, bool immediate) {
  if (!request) return;
  sent_.push_back({request, immediate});
  pending_.emplace_back(request);
}

std::vector<HttpRequest*> RecordingHttpClient::pending() const {
  std::vector<HttpRequest*> requests;
  for (const auto& request : pending_) requests.push_back(request.get());
  return requests;
}

HttpRequest* RecordingHttpClient::pendingWithTag(const std::string& tag) const {
  for (const auto& request : pending_)
    if (request->getTag() == tag) return request.get();
  return nullptr;
}

bool RecordingHttpClient::respond(HttpRequest* request, long status, std::string body) {
  return answer(request, status, std::move(body), {});
}

bool RecordingHttpClient::fail(HttpRequest* request, std::string error) {
  return answer(request, HttpResponse::kNoStatus, {}, std::move(error));
}

bool RecordingHttpClient::answer(HttpRequest* request, long status, std::string body, std::string error) {
  // Matching is by pointer, so a request sent twice needs two answers.
  const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.get() == request; });
  if (it == pending_.end()) return false;
  RefPtr<HttpRequest> answered = *it;
  // Removed before the callback runs, so answering the same entry again from inside it returns
  // false, and a request sent there cannot disturb the iterator.
  pending_.erase(it);
  auto* response = new HttpResponse(answered.get(), status, std::move(body), std::move(error));
  if (answered->getResponseCallback()) answered->getResponseCallback()(this, response);
  response->release();
  return true;
}

}  // namespace engine
