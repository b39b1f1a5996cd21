/*
 * Tasks are kept in two lists, one of everything ever created and one of what is still running. A
 * scripted report looks its task up among the running ones by identifier and calls the matching
 * callback synchronously. Success and failure also end the task, while progress leaves it running.
 */
#include "engine/services/RecordingDownloader.h"

#include <algorithm>

namespace engine {

void RecordingDownloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                                 const std::string& identifier) {
  created_.push_back({url, storagePath, identifier});
  running_.push_back(created_.back());
}

void RecordingDownloader::cancelAll() {
  // created_ is left alone, so cancelled tasks can still be inspected there.
  running_.clear();
  ++cancelCount_;
}

bool RecordingDownloader::find(const std::string& identifier, bool finishing, DownloadTask& task) {
  // When identifiers repeat, the task started first is taken.
  const auto it = std::find_if(running_.begin(), running_.end(),
                               [&](const DownloadTask& running) { return running.identifier == identifier; });
  if (it == running_.end()) return false;
  // Copied before the erase, which invalidates the iterator; the callback then works on a copy and
  // may start or cancel tasks.
  task = *it;
  if (finishing) running_.erase(it);
  return true;
}

bool RecordingDownloader::progress(const std::string& identifier, int64_t bytesReceived, int64_t bytesExpected) {
  DownloadTask task;
  if (!find(identifier, false, task)) return false;
  if (onTaskProgress) onTaskProgress(task, bytesReceived, bytesExpected);
  return true;
}

bool RecordingDownloader::succeed(const std::string& identifier) {
  DownloadTask task;
  if (!find(identifier, true, task)) return false;
  if (onFileTaskSuccess) onFileTaskSuccess(task);
  return true;
}

bool RecordingDownloader::fail(const std::string& identifier, const std::string& message) {
  DownloadTask task;
  if (!find(identifier, true, task)) return false;
  if (onTaskError) onTaskError(task, message);
  return true;
}

}  // namespace engine
