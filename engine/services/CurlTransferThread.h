#pragma once

// Internal to the services: included only by the libcurl-based clients' sources.

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A thread that runs libcurl transfers in parallel on one multi handle. A transfer is handed in
// from any thread and is destroyed on this thread once curl is done with it.
class CurlTransferThread {
 public:
  class Transfer {
   public:
    virtual ~Transfer();
    CURL* easy() const { return easy_; }
    // On the transfer thread, when curl is done with the transfer.
    virtual void finished(CURLcode result) = 0;

   protected:
    Transfer();

   private:
    CURL* easy_;
  };

  CurlTransferThread();
  // Stops at once: unfinished transfers are destroyed without finished(), on the calling thread.
  ~CurlTransferThread();
  CurlTransferThread(const CurlTransferThread&) = delete;
  CurlTransferThread& operator=(const CurlTransferThread&) = delete;

  void start(std::unique_ptr<Transfer> transfer);

 private:
  void run();
  void addIncoming();
  void completeFinished();

  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::map<CURL*, std::unique_ptr<Transfer>> running_;  // transfer thread only
  std::thread thread_;
};

}  // namespace engine
