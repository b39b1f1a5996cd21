/*
 * Drives many curl transfers from a single thread. start() puts a transfer into incoming_ under
 * the mutex and wakes the loop, which moves it into running_, lets curl work and calls finished()
 * on those that are done. Only incoming_ and stopping_ are shared between threads.
 */
#include "engine/services/CurlTransferThread.h"

#include "engine/base/Log.h"

namespace engine {
namespace {

void initialiseCurlOnce() {
  // A function-local static, so the global init runs once even when two threads are created at the
  // same time.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) log(LogLevel::Error, "curl: global init failed: %s", curl_easy_strerror(initialised));
}

}  // namespace

CurlTransferThread::Transfer::Transfer() : easy_(curl_easy_init()) {}

CurlTransferThread::Transfer::~Transfer() {
  curl_easy_cleanup(easy_);
}

// The comma makes the global init run before curl_multi_init(). The thread starts in the body,
// when the members it uses are all constructed.
CurlTransferThread::CurlTransferThread() : multi_((initialiseCurlOnce(), curl_multi_init())) {
  thread_ = std::thread([this] { run(); });
}

CurlTransferThread::~CurlTransferThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Cuts short a poll that could otherwise hold up the join for as long as a second.
  curl_multi_wakeup(multi_);
  thread_.join();
  // After the join no other thread uses running_. The handles leave the multi handle before their
  // transfers clean them up.
  for (auto& [easy, transfer] : running_) curl_multi_remove_handle(multi_, easy);
  running_.clear();
  incoming_.clear();
  curl_multi_cleanup(multi_);
}

void CurlTransferThread::start(std::unique_ptr<Transfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
}

void CurlTransferThread::run() {
  for (;;) {
    addIncoming();
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    completeFinished();
    // curl wakes up for its own timers; the short tick serves checks made in progress callbacks.
    curl_multi_poll(multi_, nullptr, 0, running_.empty() ? 1000 : 100, nullptr);
  }
}

void CurlTransferThread::addIncoming() {
  // Swapped out so that finished() below runs without the mutex: it may call start(), which locks
  // it again.
  std::vector<std::unique_ptr<Transfer>> arrived;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    arrived.swap(incoming_);
  }
  for (auto& transfer : arrived) {
    CURL* easy = transfer->easy();
    if (!easy || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      transfer->finished(CURLE_FAILED_INIT);
      continue;
    }
    running_.emplace(easy, std::move(transfer));
  }
}

void CurlTransferThread::completeFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Curl reports only the easy handle; the map leads back to the transfer that owns it.
    const auto it = running_.find(message->easy_handle);
    if (it == running_.end()) continue;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    running_.erase(it);
    curl_multi_remove_handle(multi_, message->easy_handle);
    transfer->finished(message->data.result);
  }
}

}  // namespace engine
