#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/Downloader.h"

namespace engine {

// The downloader for tests: it records every task and reports only what the test scripts,
// calling the callbacks at once. After cancelAll() the cancelled tasks report nothing.
class RecordingDownloader : public Downloader {
 public:
  void createDownloadFileTask(const std::string& url, const std::string& storagePath,
                              const std::string& identifier) override;
  void cancelAll() override;

  const std::vector<DownloadTask>& created() const { return created_; }
  const std::vector<DownloadTask>& running() const { return running_; }
  int cancelCount() const { return cancelCount_; }

  // Each returns false, and reports nothing, when no running task has the identifier.
  bool progress(const std::string& identifier, int64_t bytesReceived, int64_t bytesExpected);
  bool succeed(const std::string& identifier);
  bool fail(const std::string& identifier, const std::string& message);

 private:
  // Removes the task from the running ones when finishing.
  bool find(const std::string& identifier, bool finishing, DownloadTask& task);

  std::vector<DownloadTask> created_;
  std::vector<DownloadTask> running_;
  int cancelCount_ = 0;
};

}  // namespace engine
