#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/services/DownloadTask.h"

namespace engine {

// Downloads files in the background and reports on the main thread: progress any number of times,
// then exactly one of success or error per task, unless the task was cancelled first, after
// which nothing more is reported for it. A file appears at its storage path only once complete.
class Downloader {
 public:
  // bytesExpected is -1 while the server has not said how long the file is.
  using ProgressCallback = std::function<void(const DownloadTask&, int64_t bytesReceived, int64_t bytesExpected)>;
  using SuccessCallback = std::function<void(const DownloadTask&)>;
  using ErrorCallback = std::function<void(const DownloadTask&, const std::string& message)>;

  virtual ~Downloader() = default;

  virtual void createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                      const std::string& identifier) = 0;
  // Stops every running task; none of them reports anything after this call.
  virtual void cancelAll() = 0;

  ProgressCallback onTaskProgress;
  SuccessCallback onFileTaskSuccess;
  ErrorCallback onTaskError;
};

}  // namespace engine
