/*
 * Sends HTTP requests through libcurl and hands their answers to the requests' callbacks on the
 * main thread. A send wraps the request in a Transfer, which sets up the curl handle and goes to
 * the transfer thread, at once or after waiting behind earlier queued ones. When curl is done,
 * finished() runs on the transfer thread, packs status, body and error into a task for the
 * main-thread queue and starts the next waiting request. The reference on the request travels from
 * the Transfer to that task and then to the response.
 */
#include "engine/services/CurlHttpClient.h"

#include <deque>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/services/CurlTransferThread.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"

namespace engine {

namespace {

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

class CurlHttpClient::Impl {
 public:
  Impl(CurlHttpClient& owner, MainThreadQueue& queue, Options options)
      : owner_(owner), queue_(queue), options_(std::move(options)) {}
  ~Impl();

  void send(HttpRequest* request, bool queued);

 private:
  class Transfer;
  void finished(Transfer& transfer, CURLcode result);
  void startNextQueued();

  CurlHttpClient& owner_;
  MainThreadQueue& queue_;
  const Options options_;
  // Posted answers keep only a weak_ptr to this. Once the client is gone, lock() gives null and
  // the owner pointer is not used.
  const std::shared_ptr<CurlHttpClient*> alive_ = std::make_shared<CurlHttpClient*>(&owner_);
  // Guards waiting_ and queueBusy_, which send() changes on the caller's thread and
  // startNextQueued() on the transfer thread.
  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> waiting_;  // queued behind the one in flight
  // True from the first queued start until a queued transfer finishes with waiting_ empty. It
  // stays true between one queued transfer and the next, so a send() in that gap joins the line.
  bool queueBusy_ = false;
  CurlTransferThread thread_;  // last: stops before the rest goes
};

// One request in flight. It holds the client's reference on the request from send() until the
// answer is handed to the main thread; the request object itself is never touched off that thread.
class CurlHttpClient::Impl::Transfer : public CurlTransferThread::Transfer {
 public:
  Transfer(Impl& client, HttpRequest* request, bool queued) : client_(client), request_(request), queued_(queued) {
    request_->retain();
    configure(*request);
  }
  ~Transfer() override {
    if (request_) request_->release();  // never answered: only when the client goes, on the main thread
  }

  void finished(CURLcode result) override { client_.finished(*this, result); }

  bool queued() const { return queued_; }
  // Passes the reference on to the caller; the null left behind keeps the destructor from
  // releasing it a second time.
  HttpRequest* handOver() { return std::exchange(request_, nullptr); }
  std::string takeBody() { return std::move(body_); }
  long status() const {
    long code = 0;
    curl_easy_getinfo(easy(), CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
  // The size limit is checked first, since curl itself reports a refused chunk only as a write
  // error. Otherwise the detailed text in the buffer wins, and the generic one serves when curl
  // left the buffer empty.
  std::string errorText(CURLcode result) const {
    if (overLimit_ || result == CURLE_FILESIZE_EXCEEDED)
      return "response body larger than " + std::to_string(maxBytes_) + " bytes";
    return errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
  }

 private:
  void configure(const HttpRequest& request);
  static size_t write(char* data, size_t size, size_t count, void* self);

  Impl& client_;
  HttpRequest* request_;
  const bool queued_;
  std::string url_;
  // Curl reads the body from here without copying it, so it has to stay unchanged until the
  // transfer ends.
  std::string data_;
  std::unique_ptr<curl_slist, SlistFree> headers_;
  size_t maxBytes_ = 0;
  std::string body_;
  bool overLimit_ = false;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

void CurlHttpClient::Impl::Transfer::configure(const HttpRequest& request) {
  const Options& options = client_.options_;
  CURL* e = easy();
  url_ = request.getUrl();
  data_ = request.getRequestData();
  // A limit of 0 in the request means the client's default, 16 MiB unless the options say
  // otherwise.
  maxBytes_ = request.getMaxResponseBytes() ? request.getMaxResponseBytes() : options.maxResponseBytes;

  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  // Keeps curl from using signals for timeouts, which would be unsound with transfers running off
  // the main thread.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  // Stops a response early when its announced size is over the limit; write() counts what really
  // arrives, which also covers answers that announce no size.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

  // Setting POSTFIELDS also turns the request into a POST. The explicit size lets the data contain
  // zero bytes, and an empty string still gives a POST with a body of length 0.
  const auto withBody = [&] {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, data_.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data_.size()));
  };
  switch (request.getRequestType()) {
    case HttpRequest::Type::Get:
      break;
    case HttpRequest::Type::Post:
      withBody();
      break;
    case HttpRequest::Type::Put:
      withBody();
      // Replaces only the method word; the body is still sent the way a POST sends it.
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    case HttpRequest::Type::Delete:
      if (!data_.empty()) withBody();
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case HttpRequest::Type::Head:
      // NOBODY rather than a custom method word, as curl would otherwise wait for a body that a
      // HEAD answer doesn't have.
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      break;
  }

  // No "Expect: 100-continue" round trip before large bodies.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  for (const std::string& header : request.getHeaders()) headers = curl_slist_append(headers, header.c_str());
  headers_.reset(headers);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
}

size_t CurlHttpClient::Impl::Transfer::write(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  // Checked before appending, so body_ never exceeds the limit. With a limit of 10 and 8 bytes
  // held, a chunk of 2 is taken and a chunk of 3 is refused.
  if (transfer.body_.size() + bytes > transfer.maxBytes_) {
    transfer.overLimit_ = true;
    return 0;  // fails the transfer
  }
  transfer.body_.append(data, bytes);
  return bytes;
}

// Drops the waiting transfers while the thread still runs, so one that finishes now finds nothing
// to start. Each dropped transfer releases its request unanswered. After this body thread_ is
// destroyed first, while the mutex and alive_ still exist for a finished() in progress.
CurlHttpClient::Impl::~Impl() {
  std::lock_guard lock(mutex_);
  waiting_.clear();
}

// With A, B and C queued in a row, A starts at once and B and C wait; A's end starts B. A request
// that isn't queued starts right away beside them and leaves queueBusy_ alone. A null request is
// ignored.
void CurlHttpClient::Impl::send(HttpRequest* request, bool queued) {
  if (!request) return;
  auto transfer = std::make_unique<Transfer>(*this, request, queued);
  if (queued) {
    std::lock_guard lock(mutex_);
    if (queueBusy_) {
      waiting_.push_back(std::move(transfer));
      return;
    }
    queueBusy_ = true;
  }
  thread_.start(std::move(transfer));
}

void CurlHttpClient::Impl::startNextQueued() {
  std::unique_ptr<Transfer> next;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      queueBusy_ = false;
      return;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  thread_.start(std::move(next));
}

void CurlHttpClient::Impl::finished(Transfer& transfer, CURLcode result) {
  long code = HttpResponse::kNoStatus;
  std::string error;
  if (result == CURLE_OK) {
    // Any HTTP status counts as success here: a 404 arrives with code 404 and an empty error,
    // while a failed transfer has kNoStatus and a text.
    code = transfer.status();
  } else {
    error = transfer.errorText(result);
  }
  // Taken after a failure too, so a response with an error may carry the part of the body received
  // before it.
  std::string body = transfer.takeBody();
  // The task owns the client's reference: a task the main loop never runs (the program ends with
  // the answer still queued) lets the request go when it is dropped, on the main thread.
  std::shared_ptr<HttpRequest> request(transfer.handOver(), [](HttpRequest* r) { r->release(); });
  queue_.post([alive = std::weak_ptr<CurlHttpClient*>(alive_), request = std::move(request), code,
               body = std::move(body), error = std::move(error)]() mutable {
    auto* response = new HttpResponse(request.get(), code, std::move(body), std::move(error));
    request.reset();  // the response holds the request now
    const auto owner = alive.lock();
    if (owner && response->getHttpRequest()->getResponseCallback())
      response->getHttpRequest()->getResponseCallback()(*owner, response);
    // Dropped right after the callback returns, so a callback that keeps the response needs a
    // reference of its own.
    response->release();
  });
  // Done after failures as well, or one failed request would block the queue. Coming after the
  // post, it keeps the answers of queued requests in sending order.
  if (transfer.queued()) startNextQueued();
}

CurlHttpClient::CurlHttpClient(MainThreadQueue& queue) : CurlHttpClient(queue, Options{}) {}

CurlHttpClient::CurlHttpClient(MainThreadQueue& queue, Options options)
    : impl_(std::make_unique<Impl>(*this, queue, std::move(options))) {}

CurlHttpClient::~CurlHttpClient() = default;

void CurlHttpClient::send(HttpRequest* request) {
  impl_->send(request, true);
}

void CurlHttpClient::sendImmediate(HttpRequest* request) {
  impl_->send(request, false);
}

}  // namespace engine
