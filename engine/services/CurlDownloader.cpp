/*
 * Downloads files over HTTP with libcurl on a transfer thread and reports on the main thread.
 * start opens a ".part" file and hands it to a Transfer; libcurl's callbacks append to it, and
 * finished renames it to the wanted path or removes it. The two threads share a TaskState through
 * shared pointers and atomics, and reports travel back through the queue. Cancelling sets two
 * flags: abort stops the transfer, cancelled silences reports already queued.
 */
#include "engine/services/CurlDownloader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/services/CurlTransferThread.h"

namespace engine {

namespace {

// What the main thread and the transfer thread share about one task.
struct TaskState {
  DownloadTask task;
  bool cancelled = false;  // main thread only
  std::atomic<bool> abort{false};
  std::atomic<int64_t> received{0};
  // -1 means the length is unknown, which is also what libcurl gives when the server announces
  // none.
  std::atomic<int64_t> expected{-1};
  std::atomic<bool> progressPosted{false};
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

class CurlDownloader::Impl {
 public:
  Impl(CurlDownloader& owner, MainThreadQueue& queue, Options options)
      : owner_(owner), queue_(queue), options_(std::move(options)) {}

  void start(const DownloadTask& task);
  void cancelAll();

 private:
  class Transfer;
  using Alive = std::weak_ptr<CurlDownloader*>;

  // Runs report on the main thread unless the downloader is gone or the task was cancelled.
  template <typename Report>
  void post(const std::shared_ptr<TaskState>& state, Report report) {
    // The queued call keeps the state alive after running_ drops it. The weak pointer stops it
    // from touching a destroyed downloader or the Impl that some reports capture.
    queue_.post([alive = Alive(alive_), state, report]() {
      const auto owner = alive.lock();
      if (owner && !state->cancelled) report(**owner, *state);
    });
  }
  void postProgress(const std::shared_ptr<TaskState>& state);
  void postError(const std::shared_ptr<TaskState>& state, std::string message);
  void postSuccess(const std::shared_ptr<TaskState>& state);
  void forget(const std::shared_ptr<TaskState>& state);

  CurlDownloader& owner_;
  MainThreadQueue& queue_;
  const Options options_;
  const std::shared_ptr<CurlDownloader*> alive_ = std::make_shared<CurlDownloader*>(&owner_);
  std::vector<std::shared_ptr<TaskState>> running_;  // main thread only
  CurlTransferThread thread_;                        // last: stops before the rest goes
};

class CurlDownloader::Impl::Transfer : public CurlTransferThread::Transfer {
 public:
  // Takes over the open file. partPath_ is built from state_, so state_ must stay declared before
  // it.
  Transfer(Impl& downloader, std::shared_ptr<TaskState> state, std::FILE* file)
      : downloader_(downloader), state_(std::move(state)), partPath_(state_->task.storagePath + ".part"), file_(file) {
    configure();
  }
  ~Transfer() override {
    if (file_) {  // never finished: the downloader is going away
      file_.reset();
      std::remove(partPath_.c_str());
    }
  }

  void finished(CURLcode result) override;

 private:
  void configure();
  static size_t write(char* data, size_t size, size_t count, void* self);
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  std::string failure(CURLcode result) const;

  Impl& downloader_;
  std::shared_ptr<TaskState> state_;
  std::string url_;
  std::string partPath_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  // These flags and writeErrno_ keep the real reason, since libcurl reports only that a callback
  // stopped the transfer.
  bool overLimit_ = false;
  bool stalled_ = false;
  curl_off_t lastReceived_ = 0;
  std::chrono::steady_clock::time_point lastArrival_ = std::chrono::steady_clock::now();
  int writeErrno_ = 0;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

void CurlDownloader::Impl::Transfer::configure() {
  const Options& options = downloader_.options_;
  CURL* e = easy();
  url_ = state_->task.requestURL;
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process rather
  // than this thread.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same schemes, so a server cannot send the download on to a local
  // file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  // Refuses a file whose announced length is too large; write counts the bytes as they arrive for
  // answers that announce none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxFileBytes));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
}

// Returning fewer bytes than given makes libcurl end the transfer with an error, which is how the
// abort, size and disk checks stop it.
size_t CurlDownloader::Impl::Transfer::write(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  TaskState& state = *transfer.state_;
  const size_t bytes = size * count;
  if (state.abort) return 0;
  long status = 0;
  curl_easy_getinfo(transfer.easy(), CURLINFO_RESPONSE_CODE, &status);
  // Claiming the bytes lets the transfer run to its end, so finished can report the status: 404 /
  // 100 is 4, not 2.
  if (status / 100 != 2) return bytes;  // an error page: not part of the file
  // Checked before writing: with a limit of 100 and 90 received, 10 more bytes are written but 11
  // end the transfer.
  const int64_t received = state.received + static_cast<int64_t>(bytes);
  if (received > transfer.downloader_.options_.maxFileBytes) {
    transfer.overLimit_ = true;
    return 0;
  }
  if (std::fwrite(data, 1, bytes, transfer.file_.get()) != bytes) {
    transfer.writeErrno_ = errno ? errno : EIO;
    return 0;
  }
  curl_off_t expected = -1;
  curl_easy_getinfo(transfer.easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
  state.expected = expected;
  state.received = received;
  transfer.downloader_.postProgress(transfer.state_);
  return bytes;
}

// A non-zero return ends the transfer. libcurl also calls this while no data arrives, when write
// cannot notice a cancel or a stall. With a 30 s limit and the last bytes at 12 s, the first call
// after 42 s stops it.
int CurlDownloader::Impl::Transfer::progress(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(self);
  if (transfer.state_->abort) return 1;
  const auto now = std::chrono::steady_clock::now();
  if (received != transfer.lastReceived_) {
    transfer.lastReceived_ = received;
    transfer.lastArrival_ = now;
  } else if (now - transfer.lastArrival_ > transfer.downloader_.options_.stallTimeout) {
    transfer.stalled_ = true;
    return 1;
  }
  return 0;
}

// Our own reasons come first, as libcurl would describe them only as a callback failure; its
// message buffer is next and the generic text for the code last.
std::string CurlDownloader::Impl::Transfer::failure(CURLcode result) const {
  if (writeErrno_) return "cannot write " + partPath_ + ": " + std::strerror(writeErrno_);
  if (stalled_) return "no data for " + std::to_string(downloader_.options_.stallTimeout.count()) + " ms";
  if (overLimit_ || result == CURLE_FILESIZE_EXCEEDED)
    return "file larger than " + std::to_string(downloader_.options_.maxFileBytes) + " bytes";
  return errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
}

// Moves the part file into place only after the transfer, the close and the status have all
// passed, so a failed download leaves whatever was at storagePath untouched. The part file lies in
// the same directory, so the rename needs no copying.
void CurlDownloader::Impl::Transfer::finished(CURLcode result) {
  long status = 0;
  curl_easy_getinfo(easy(), CURLINFO_RESPONSE_CODE, &status);
  // Closing flushes the last bytes: a full disk can show only here.
  const bool closed = std::fclose(file_.release()) == 0;
  if (closed == false && writeErrno_ == 0) writeErrno_ = errno ? errno : EIO;
  std::string error;
  if (state_->abort) {
    error = "cancelled";
  } else if (result != CURLE_OK || writeErrno_) {
    error = failure(result);
  } else if (status / 100 != 2) {
    error = "HTTP status " + std::to_string(status);
  } else if (std::rename(partPath_.c_str(), state_->task.storagePath.c_str()) != 0) {
    error = "cannot move the download to " + state_->task.storagePath + ": " + std::strerror(errno);
  }
  if (error.empty()) {
    downloader_.postSuccess(state_);
    return;
  }
  std::remove(partPath_.c_str());
  if (!state_->abort) downloader_.postError(state_, std::move(error));
}

void CurlDownloader::Impl::postProgress(const std::shared_ptr<TaskState>& state) {
  // One report in the queue at a time; it reads the latest counts when it runs.
  if (state->progressPosted.exchange(true)) return;
  post(state, [](CurlDownloader& owner, TaskState& task) {
    // Cleared before the counts are read, so bytes that arrive later post a new report.
    task.progressPosted = false;
    if (owner.onTaskProgress) owner.onTaskProgress(task.task, task.received, task.expected);
  });
}

void CurlDownloader::Impl::postSuccess(const std::shared_ptr<TaskState>& state) {
  post(state, [this, state](CurlDownloader& owner, TaskState& task) {
    if (owner.onTaskProgress) owner.onTaskProgress(task.task, task.received, task.expected);
    forget(state);
    if (owner.onFileTaskSuccess) owner.onFileTaskSuccess(task.task);
  });
}

// start calls this on the main thread and finished on the transfer thread; posting keeps the
// change to running_ on the main thread in both cases.
void CurlDownloader::Impl::postError(const std::shared_ptr<TaskState>& state, std::string message) {
  log(LogLevel::Warning, "Downloader: %s failed: %s", state->task.identifier.c_str(), message.c_str());
  post(state, [this, state, message](CurlDownloader& owner, TaskState& task) {
    forget(state);
    if (owner.onTaskError) owner.onTaskError(task.task, message);
  });
}

void CurlDownloader::Impl::forget(const std::shared_ptr<TaskState>& state) {
  std::erase(running_, state);
}

void CurlDownloader::Impl::start(const DownloadTask& task) {
  auto state = std::make_shared<TaskState>();
  state->task = task;
  // Listed before the file is opened, so a cancelAll also silences the error report posted when
  // opening fails.
  running_.push_back(state);
  std::FILE* file = std::fopen((task.storagePath + ".part").c_str(), "wb");
  if (!file) {
    postError(state, "cannot write " + task.storagePath + ".part: " + std::strerror(errno));
    return;
  }
  thread_.start(std::make_unique<Transfer>(*this, state, file));
}

void CurlDownloader::Impl::cancelAll() {
  for (const auto& state : running_) {
    state->cancelled = true;
    state->abort = true;
  }
  // The transfers hold their own pointers to the states, so the flags stay readable after this.
  running_.clear();
}

CurlDownloader::CurlDownloader(MainThreadQueue& queue) : CurlDownloader(queue, Options{}) {}

CurlDownloader::CurlDownloader(MainThreadQueue& queue, Options options)
    : impl_(std::make_unique<Impl>(*this, queue, std::move(options))) {}

CurlDownloader::~CurlDownloader() {
  impl_->cancelAll();
}

void CurlDownloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                            const std::string& identifier) {
  impl_->start({url, storagePath, identifier});
}

void CurlDownloader::cancelAll() {
  impl_->cancelAll();
}

}  // namespace engine
