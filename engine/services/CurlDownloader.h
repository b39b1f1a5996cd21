#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/Downloader.h"

namespace engine {

class MainThreadQueue;

// The downloader on libcurl (http and https, certificates checked). Each file is written next to
// its storage path as path + ".part" and renamed into place when complete; a failed or cancelled
// download leaves no file behind. The queue outlives the downloader.
class CurlDownloader : public Downloader {
 public:
  struct Options {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds stallTimeout{30'000};  // no byte received for this long fails the task
    int64_t maxFileBytes = 512 * 1024 * 1024;
    std::string caFile;  // extra trust anchors (PEM); empty uses the system's
  };

  explicit CurlDownloader(MainThreadQueue& queue);
  CurlDownloader(MainThreadQueue& queue, Options options);
  ~CurlDownloader() override;

  void createDownloadFileTask(const std::string& url, const std::string& storagePath,
                              const std::string& identifier) override;
  void cancelAll() override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
