/*
 * Runs the install of an asset pack as a chain of downloader callbacks. init() has to come first,
 * since it makes the folders and wires the callbacks. download() clears the old copy, marks the
 * pack as not installed and starts one task; onSuccess() then unpacks the archive and stores its
 * version, and complete() reports 200 or 500. The active identifier ties a callback to the running
 * task, so stale ones are dropped. A version is recorded only after a complete unpack, and
 * isDownloaded() relies on that.
 */
#include "core/QuorvinAssets.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "core/GameServices.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/services/Downloader.h"
#include "engine/services/UserDefault.h"
#include "engine/services/ZipExtractor.h"

namespace {

// Writers and readers of the installed version share this key. A stored -1, like a missing entry,
// means that no copy is installed.
std::string statusKey(const std::string& pack) {
  return "a_status_" + pack;
}

// The log lines of each way an unpack can fail.
void logUnpackFailure(const engine::ZipExtractResult& result, const std::string& archivePath) {
  using engine::ZipExtractError;
  const char* subject = result.subject.c_str();
  switch (result.error) {
    case ZipExtractError::OpenArchive:
      engine::log(engine::LogLevel::Error, "can not open downloaded zip file %s", archivePath.c_str());
      return;
    case ZipExtractError::GlobalInfo:
      engine::log(engine::LogLevel::Error, "can not read file global info of %s", archivePath.c_str());
      return;
    case ZipExtractError::EntryInfo:
      engine::log(engine::LogLevel::Error, "can not read file info");
      return;
    case ZipExtractError::NextEntry:
      engine::log(engine::LogLevel::Error, "can not read next file");
      return;
    case ZipExtractError::CreateDirectory:
      engine::log(engine::LogLevel::Error, "can not create directory %s", subject);
      return;
    case ZipExtractError::OpenEntry:
      engine::log(engine::LogLevel::Error, "can not open file %s", subject);
      return;
    case ZipExtractError::OpenDestination:
      engine::log(engine::LogLevel::Error, "can not open destination file %s", subject);
      return;
    case ZipExtractError::ReadEntry:
      engine::log(engine::LogLevel::Error, "can not read zip file %s, error code is %d", subject, result.code);
      return;
    // Covers the error kinds without a line of their own, in the words of the extractor's own
    // description.
    default:
      engine::log(engine::LogLevel::Error, "can not unpack %s: %s", archivePath.c_str(), result.describe().c_str());
      return;
  }
}

}  // namespace

QuorvinAssets::QuorvinAssets() = default;

QuorvinAssets::~QuorvinAssets() {
  // The downloader is shared and its callbacks hold a plain pointer to this object, so its tasks
  // are cancelled before the members go away.
  if (downloader_) downloader_->cancelAll();
}

bool QuorvinAssets::init() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string writable = files->getWritablePath();
  remoteDirectory_ = writable + "Remote/";
  zipDirectory_ = writable + "Zips/";
  bool created = files->createDirectory(remoteDirectory_);
  // The call stands left of && so that each folder is still attempted after an earlier one failed,
  // while a single failure keeps the result false.
  created = files->createDirectory(zipDirectory_) && created;
  created = files->createDirectory(writable + "protodata") && created;
  downloader_ = GameServices::makeDownloader();
  if (downloader_) {
    downloader_->onTaskProgress = [this](const engine::DownloadTask& task, int64_t received, int64_t expected) {
      onProgress(task, received, expected);
    };
    downloader_->onFileTaskSuccess = [this](const engine::DownloadTask& task) { onSuccess(task); };
    downloader_->onTaskError = [this](const engine::DownloadTask& task, const std::string& message) {
      onError(task, message);
    };
  }
  downloading_ = false;
  cancelled_ = false;
  engine::log(engine::LogLevel::Info, "Storage : %s", zipDirectory_.c_str());
  return created && downloader_ != nullptr;
}

// The name becomes part of a URL, a file path and a task identifier. Without dots, slashes or
// colons it can neither leave its folder nor confuse the split at the colon in onSuccess().
bool QuorvinAssets::isValidPackName(const std::string& pack) {
  return !pack.empty() && pack.size() <= 64 && std::all_of(pack.begin(), pack.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool QuorvinAssets::isPrepackaged(const std::string& pack) {
  return pack == "slots";
}

int QuorvinAssets::latestVersionForAsset(const std::string& pack) {
  // Raising a number here makes isDownloaded() return false for an installed older version when
  // the caller asks for the default.
  if (pack == "teenpatti") return 5;
  if (pack == "rummy") return 2;
  if (pack == "videopoker") return 3;
  if (pack == "roulette") return 4;
  return 1;
}

bool QuorvinAssets::isDownloaded(const std::string& pack, int version) const {
  engine::log(engine::LogLevel::Debug, "Checking isDownloaded %s %d", pack.c_str(), version);
  if (isPrepackaged(pack)) return true;
  // -1 asks for the latest version. For "rummy" that is 2, so a stored 1 or a missing entry both
  // give false.
  if (version == -1) version = latestVersionForAsset(pack);
  return GameServices::userDefault().getIntegerForKey(statusKey(pack), -1) == version;
}

void QuorvinAssets::download(const std::string& pack, int version) {
  // A call during a running download is dropped without any callback. A bad name, in contrast,
  // reports 500 before this method returns.
  if (downloading_) return;
  if (!isValidPackName(pack) || !downloader_) {
    engine::log(engine::LogLevel::Error, "Cannot download the pack '%s'", pack.c_str());
    if (!cancelled_ && completionCallback) completionCallback(500);
    return;
  }
  if (version == -1) version = latestVersionForAsset(pack);
  engine::FileUtils* files = engine::FileUtils::getInstance();

  const std::string archivePath = zipDirectory_ + pack + ".zip";
  if (files->isFileExist(archivePath)) {
    engine::log(engine::LogLevel::Info, "Found old zip file %s", archivePath.c_str());
    files->removeFile(archivePath);
  }
  // The name check above matters here: an empty name would make this path the Remote folder
  // itself. The outcome of the removal is only logged, and the download goes on either way.
  const std::string packDirectory = remoteDirectory_ + pack + "/";
  const int removed = files->removeDirectory(packDirectory) ? 0 : -1;
  engine::log(engine::LogLevel::Info, "Attempting to remove '%s' Result was %d", packDirectory.c_str(), removed);

  engine::UserDefault& store = GameServices::userDefault();
  // Flushed before the transfer starts, so a program killed halfway doesn't come back with the old
  // version recorded for a folder that is already deleted.
  store.setIntegerForKey(statusKey(pack), -1);
  store.flush();

  // The flag and the identifier are set before the task is created, because the callbacks compare
  // against them.
  downloading_ = true;
  activeIdentifier_ = pack + ":" + std::to_string(version);
  const std::string url = GameServices::settings().assetUrl("/" + std::to_string(version) + "/" + pack + ".zip");
  downloader_->createDownloadFileTask(url, archivePath, activeIdentifier_);
}

void QuorvinAssets::cancelDownload() {
  if (!downloading_) return;
  cancelled_ = true;
  downloader_->cancelAll();
  activeIdentifier_.clear();
  downloading_ = false;
}

void QuorvinAssets::onProgress(const engine::DownloadTask& task, int64_t received, int64_t expected) {
  // An unknown or zero size gives no report, which also keeps the division valid. With 256 of 1024
  // bytes received the callback gets 0.25.
  if (cancelled_ || task.identifier != activeIdentifier_ || expected <= 0 || !progressCallback) return;
  progressCallback(static_cast<double>(received) / static_cast<double>(expected));
}

void QuorvinAssets::onSuccess(const engine::DownloadTask& task) {
  // A transfer that finishes after it was cancelled installs and records nothing.
  if (task.identifier != activeIdentifier_) return;
  // Cleared before the slow work, so a second notice for the same task no longer matches.
  activeIdentifier_.clear();
  engine::log(engine::LogLevel::Info, "Success Now Uncompressing %s", task.identifier.c_str());
  // Takes the identifier apart again: "rummy:2" has its colon at 5, giving the pack "rummy" and
  // the version 2.
  const size_t colon = task.identifier.rfind(':');
  const std::string pack = task.identifier.substr(0, colon);
  int version = -1;
  const char* digits = task.identifier.data() + colon + 1;
  std::from_chars(digits, task.identifier.data() + task.identifier.size(), version);

  if (unpack(task.storagePath, pack)) {
    engine::UserDefault& store = GameServices::userDefault();
    store.setIntegerForKey(statusKey(pack), version);
    store.flush();
    complete(200);
  } else {
    complete(500);
  }
}

void QuorvinAssets::onError(const engine::DownloadTask& task, const std::string& message) {
  if (task.identifier != activeIdentifier_) return;
  activeIdentifier_.clear();
  engine::log(engine::LogLevel::Error, "Error downloading %s message=%s", task.identifier.c_str(), message.c_str());
  complete(500);
}

void QuorvinAssets::complete(int code) {
  // The flag is cleared first, so that the callback may start the next download.
  downloading_ = false;
  if (cancelled_ || !completionCallback) return;
  // A copy runs, so that the callback may replace or clear itself.
  const CompletionCallback callback = completionCallback;
  callback(code);
}

// The extractor logs "start uncompressing" once the archive is open and "end uncompressing".
bool QuorvinAssets::unpack(const std::string& archivePath, const std::string& pack) const {
  engine::ZipExtractOptions options;
  // The same name is the folder that download() cleared and that the failure branch below deletes.
  options.requiredFirstComponent = pack;
  const engine::ZipExtractResult result = engine::ZipExtractor::extract(archivePath, remoteDirectory_, options);
  if (!result.ok()) {
    logUnpackFailure(result, archivePath);
    // Entries written before the failure are no pack: the folder goes, as before the download.
    std::error_code error;
    // This overload reports through its argument instead of throwing. The result is ignored, as
    // the unpack counts as failed in any case.
    std::filesystem::remove_all(std::filesystem::path(remoteDirectory_) / pack, error);
    return false;
  }
  return true;
}
