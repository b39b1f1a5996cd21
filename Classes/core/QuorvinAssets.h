#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Downloader;
struct DownloadTask;
}  // namespace engine

// Installs a game's asset pack: downloads "<asset host>/<version>/<pack>.zip" into
// <writable>/Zips/, unpacks it below <writable>/Remote/ and records the installed version under
// "a_status_<pack>". One download at a time; embedded in the screen that uses it, which outlives
// its downloads.
class QuorvinAssets {
 public:
  using ProgressCallback = std::function<void(double fraction)>;
  using CompletionCallback = std::function<void(int code)>;  // 200 installed, 500 failed

  QuorvinAssets();
  ~QuorvinAssets();
  QuorvinAssets(const QuorvinAssets&) = delete;
  QuorvinAssets& operator=(const QuorvinAssets&) = delete;

  bool init();
  void download(const std::string& pack, int version = -1);
  bool isDownloaded(const std::string& pack, int version = -1) const;
  static bool isPrepackaged(const std::string& pack);
  static int latestVersionForAsset(const std::string& pack);
  // Pack names are lower-case letters, digits and "_", so a pack is always one folder of Remote/.
  static bool isValidPackName(const std::string& pack);
  void cancelDownload();

  bool isDownloading() const { return downloading_; }
  const std::string& remoteDirectory() const { return remoteDirectory_; }
  const std::string& zipDirectory() const { return zipDirectory_; }

  ProgressCallback progressCallback;
  CompletionCallback completionCallback;

 private:
  void onProgress(const engine::DownloadTask& task, int64_t received, int64_t expected);
  void onSuccess(const engine::DownloadTask& task);
  void onError(const engine::DownloadTask& task, const std::string& message);
  bool unpack(const std::string& archivePath, const std::string& pack) const;
  void complete(int code);

  std::string remoteDirectory_;
  std::string zipDirectory_;
  std::shared_ptr<engine::Downloader> downloader_;
  std::string activeIdentifier_;  // the task of the running download; others are stale
  bool downloading_ = false;
  bool cancelled_ = false;
};
